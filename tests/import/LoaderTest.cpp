/*
 * Tests of the MQO reader, run through the TestSupport helpers, on bodies placed behind the shared
 * header by Text. The helpers hand back the result code with the scene and model. Most tests read
 * into a fresh scene. Some first resize the scene's material list to show that a model's material
 * indices are offset by the materials already there. The cases cover the header, material
 * attributes, special material names, objects and faces, malformed or truncated chunks, index
 * bounds, skipped chunks and binary blocks, skinning fields and name encodings.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"

namespace importer {
namespace {

using test::kHeader;
using test::ReadText;

// The first case below shows kHeader alone reads as kLoadOk, so each body is judged on its chunks
// rather than refused at the header.
std::string Text(std::string_view body) { return std::string(kHeader) + std::string(body); }

// A wrong first line, a zip signature or an empty file is kLoadNotMqo. A right first line with a
// bad format line (version 1.2, no version, Binary, or none) is kLoadBadFormat. Letter case is not
// compared, and "Ver 1" counts as accepted.
TEST(LoaderMQO, ChecksTheHeaderAndFormatLines) {
  struct Case {
    std::string text;
    int result;
  };
  const std::vector<Case> cases = {
      {Text(""), kLoadOk},
      {"Metasequoia Document\nformat text ver 1.1\n", kLoadOk},
      {"Metasequoia Document\nFormat Text Ver 1.0\n", kLoadOk},
      {"metasequoia document\nFormat Text Ver 1\n", kLoadOk},
      {"Metasequoia Document\nFormat Text Ver 1.2\n", kLoadBadFormat},
      {"Metasequoia Document\nFormat Text Ver\n", kLoadBadFormat},
      {"Metasequoia Document\nFormat Binary Ver 1.1\n", kLoadBadFormat},
      {"Metasequoia Document\n", kLoadBadFormat},
      {"Metasequoia\nFormat Text Ver 1.1\n", kLoadNotMqo},
      {"PK\x03\x04", kLoadNotMqo},
      {"", kLoadNotMqo},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadText(c.text).result, c.result) << c.text;
}

// The name comes from the path with only the last extension dropped ("My.Model.mqo" gives
// "My.Model"), not from the Object's own name "other".
TEST(LoaderMQO, AnEmptyModelReadsWithItsNameFromThePath) {
  test::TempDir dir;
  auto loaded = test::ReadFile(dir.Write("sub/My.Model.mqo", Text("Object \"other\" {\n}\n")));
  EXPECT_EQ(loaded.result, kLoadOk);
  EXPECT_EQ(loaded.model().m_name, u"My.Model");
  EXPECT_TRUE(loaded.model().m_vertices.empty());
  EXPECT_TRUE(loaded.model().m_drawGroups.empty());
  // A path written with backslashes opens too.
  std::string backslashed = (dir.path() / "sub" / "My.Model.mqo").string();
  // Every '/' becomes '\\'; ReadModel must still open the file. A missing path then reports
  // ModelReadStatus::CannotOpen.
  for (auto& c : backslashed) c = c == '/' ? '\\' : c;
  auto again = test::NewScene();
  EXPECT_TRUE(ReadModel(*again.scene, platform::FromUtf8(backslashed), again.model()).ok());
  EXPECT_EQ(ReadModel(*again.scene, u"/no/such/file.mqo", again.model()).status,
            ModelReadStatus::CannotOpen);
}

TEST(LoaderMQO, ReadsMaterialAttributes) {
  auto loaded = ReadText(Text(
      "Material 5 {\n"
      "\t\"a\" vcol(1) col(1 0 0 1) dif(0.5)\n"
      "\t\"b\" col(1 1 1) dif(0.5)\n"
      "\t\"c\" shader(3) col(0.1 0.2 0.3 0.4) dif(0.8) amb(0.6) emi(0.4) spc(0.2) power(5)"
      " toon(0.7 0.6 0.5) aplane(\"ap.png\") bump(\"bu.png\") toontex(\"to.png\") uid(7)\n"
      "\t\"d\" reflect 0.5 col(1 1 1 1)\n"
      "\t\"e\" dif(0.25) col(1 1 1 1 1) amb(0.5)\n"
      "}\n"));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& m = loaded.scene->m_materials;
  ASSERT_EQ(m.size(), 5u);
  // An unknown attribute is passed over.
  EXPECT_EQ(m[0].m_color, (scene::Float4{1, 0, 0, 1}));
  EXPECT_EQ(m[0].m_diffuse, 0.5f);
  // col with three values stops the line; the material is still added.
  EXPECT_EQ(m[1].m_name, u"b");
  EXPECT_EQ(m[1].m_color, (scene::Float4{}));
  // dif comes after the short col, so it is never read and diffuse stays 0.
  EXPECT_EQ(m[1].m_diffuse, 0.0f);
  EXPECT_EQ(m[2].m_color, (scene::Float4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(m[2].m_diffuse, 0.8f);
  EXPECT_EQ(m[2].m_ambient, 0.6f);
  EXPECT_EQ(m[2].m_emissive, 0.4f);
  EXPECT_EQ(m[2].m_specular, 0.2f);
  EXPECT_EQ(m[2].m_power, 5.0f);
  EXPECT_EQ(m[2].m_toonColor, (scene::Float3{0.7f, 0.6f, 0.5f}));
  EXPECT_EQ(m[2].m_alphaPlane, u"ap.png");
  EXPECT_EQ(m[2].m_bump, u"bu.png");
  EXPECT_EQ(m[2].m_toonTexture, u"to.png");
  // This line has no tex(), so the texture stays empty while aplane, bump and toontex keep their
  // names.
  EXPECT_TRUE(m[2].m_texture.empty());
  // An unknown key without parentheses ends the line.
  EXPECT_EQ(m[3].m_color, (scene::Float4{}));
  // A listed key whose closing parenthesis is not where its values end stops the line.
  EXPECT_EQ(m[4].m_diffuse, 0.25f);
  // col(1 1 1 1 1) has five values: dif before it is kept (0.25), amb after it is lost.
  EXPECT_EQ(m[4].m_ambient, 0.0f);
  // The scene started with no materials, so this model's first material is index 0.
  EXPECT_EQ(loaded.model().m_firstMaterial, 0);
}

// The expectations show the balloon name matched only in its exact case and "CoLLision" matched in
// any case. Materials from the balloon onward without their own toon() get 0.8 grey; one with
// toon() keeps its values.
TEST(LoaderMQO, MarksCollisionAndBalloonMaterials) {
  auto loaded = test::NewScene();
  loaded.scene->m_materials.resize(2);  // materials of models read before
  test::TempDir dir;
  test::ReadInto(loaded, dir.Write("m.mqo", Text(
      "Material 5 {\n"
      "\t\"vururfukidashimaterial\" col(1 1 1 1)\n"
      "\t\"CoLLision\" col(1 1 1 1)\n"
      "\t\"VururFukidashiMaterial\" col(1 1 1 1)\n"
      "\t\"after\" col(1 1 1 1)\n"
      "\t\"toned\" toon(0.1 0.2 0.3)\n"
      "}\n")));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& m = loaded.scene->m_materials;
  // Indices are scene indices: the two materials already present push the first to 2, and
  // "CoLLision", this file's second material, is 2 + 1 = 3.
  EXPECT_EQ(loaded.model().m_firstMaterial, 2);
  EXPECT_EQ(loaded.model().m_collisionMaterial, 3);
  EXPECT_EQ(m[2].m_toonColor, (scene::Float3{}));  // other letter case: no balloon
  EXPECT_EQ(m[3].m_toonColor, (scene::Float3{}));
  EXPECT_EQ(m[4].m_toonColor, (scene::Float3{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(m[5].m_toonColor, (scene::Float3{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(m[6].m_toonColor, (scene::Float3{0.1f, 0.2f, 0.3f}));
}

// A vertex chunk of eight corners shared by many tests; a second copy in one model starts at model
// vertex 8.
const char* kCube =
    "\tvertex 8 {\n"
    "\t\t-1 1 1\n\t\t-1 -1 1\n\t\t1 1 1\n\t\t1 -1 1\n"
    "\t\t1 1 -1\n\t\t1 -1 -1\n\t\t-1 1 -1\n\t\t-1 -1 -1\n"
    "\t}\n";

// Four materials are already in the scene, so M(1) becomes 4 + 1 = 5, and faces with M(0) or no M
// both become 4.
TEST(LoaderMQO, ReadsObjectsFacesMaterialsAndUVs) {
  auto loaded = test::NewScene();
  loaded.scene->m_materials.resize(4);
  test::TempDir dir;
  test::ReadInto(loaded, dir.Write("m.mqo", Text(
      "Material 2 {\n\t\"a\" col(1 1 1 1)\n\t\"b\" col(1 1 1 1)\n}\n"
      "Object \"one\" {\n\tdepth 2\n\tfacet 30\n\tmirror_axis 4\n" + std::string(kCube) +
      "\tface 2 {\n"
      "\t\t3 V(0 1 2) M(1)\n"
      "\t\t3 V(0 1 2)\n"
      "\t}\n}\n"
      "Object \"two\" {\n\tdepth 1\n\tfacet 59.5\n" + std::string(kCube) +
      "\tface 5 {\n"
      "\t\t4 V(0 1 2 3) M(0) UV(0 0.5 1 0.5 1 1 0 1)\n"
      "\t\t5 V(0 1 2 3 4)\n"
      "\t\t3 V[0 1 2]\n"           // wrong parentheses: the line is skipped
      "\t\t3 V(0 1 2) M[1]\n"
      "\t\t3 V(0 1 2) UV(0 0 1 0 1)\n"  // too few UV values: no UV group
      "\t}\n}\n")));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& model = loaded.model();
  // depth and facet come from the second object, which sets them last; mirror_axis is set only by
  // the first and survives.
  EXPECT_EQ(model.m_depth, 1);
  EXPECT_EQ(model.m_facet, 59.5f);
  EXPECT_EQ(model.m_mirrorAxis, 4);
  // Two copies of kCube: 8 + 8.
  ASSERT_EQ(model.m_vertices.size(), 16u);
  // 2 faces from the first object and 3 from the second: both lines with square brackets, V[...]
  // and M[1], are dropped whole.
  ASSERT_EQ(model.m_faces.size(), 5u);
  EXPECT_EQ(model.m_faces[0].m_material, 5);
  EXPECT_EQ(model.m_faces[1].m_material, 4);
  // The second object's index 0 is model vertex 8.
  EXPECT_EQ(model.m_faces[2].m_indices, (std::vector<std::int32_t>{8, 9, 10, 11}));
  EXPECT_EQ(model.m_faces[2].m_material, 4);
  ASSERT_EQ(model.m_faces[2].m_uvs.size(), 4u);
  // UV values pair up in order, so the second corner's pair is (1, 0.5).
  EXPECT_EQ(model.m_faces[2].m_uvs[1], (scene::CUV{1, 0.5f}));
  // Faces of more than four corners keep their first four.
  EXPECT_EQ(model.m_faces[3].m_indices, (std::vector<std::int32_t>{8, 9, 10, 11}));
  EXPECT_TRUE(model.m_faces[4].m_uvs.empty());
  // The per-vertex skinning arrays get one entry for every vertex, even though no vertex line here
  // carries bone data.
  EXPECT_EQ(model.m_vertexBones.size(), 16u);
  EXPECT_EQ(model.m_vertexWeights.size(), 16u);
  EXPECT_EQ(model.m_vertexPairBones.size(), 16u);
}

// A chunk header without its brace, an unknown face key, a corner count above its indices or a bad
// vertex count is kLoadMalformed. Text that ends inside an open chunk is kLoadEndOfFile. So is a
// binary block whose byte count is larger than the bytes left, or is negative.
TEST(LoaderMQO, FailsOnMalformedChunks) {
  const std::string object = "Object \"o\" {\n" + std::string(kCube);
  struct Case {
    std::string body;
    int result;
  };
  const std::vector<Case> cases = {
      {"Material 1\n", kLoadMalformed},
      {"Object \"o\"\n", kLoadMalformed},
      {"BoneAnimation \"a\"\n", kLoadMalformed},
      {object + "\tface 1\n", kLoadMalformed},
      {object + "\tface 1 {\n\t\t3 X(0 1 2)\n\t}\n}\n", kLoadMalformed},
      {object + "\tface 1 {\n\t\t4 V(0 1 2)\n\t}\n}\n", kLoadMalformed},
      {"Object \"o\" {\n\tvertex 3 x\n", kLoadMalformed},
      {"Material 1 {\n\t\"a\" col(1 1 1 1)\n", kLoadEndOfFile},
      {object, kLoadEndOfFile},
      {"Object \"o\" {\n\tvertex 8 {\n\t\t0 0 0\n", kLoadEndOfFile},
      {"Scene {\n\tdirlights 1 {\n\t}\n", kLoadEndOfFile},
      // Binary blocks that cannot be passed over.
      {"Thing {\n\tVector 8 [96]\n0123\n}\n", kLoadMalformed},
      {"Thing {\n\tVector 8 [-5]\n}\n", kLoadMalformed},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadText(Text(c.body)).result, c.result) << c.body;
}

// The MQO reader itself keeps what it read before a failure; the one way in (ReadModel) leaves
// the scene as it was.
TEST(LoaderMQO, KeepsMaterialsReadBeforeAFailureWhileReadModelAddsNone) {
  test::TempDir dir;
  // The Material chunk is complete; the file then ends inside the Object chunk.
  const auto file =
      dir.Write("m.mqo", Text("Material 1 {\n\t\"a\" col(1 1 1 1)\n}\nObject \"o\" {\n"));
  auto loaded = test::NewScene();
  // ReadMqoFile returns the raw code and leaves the material it already added in the scene.
  EXPECT_EQ(ReadMqoFile(*loaded.scene, platform::FromUtf8(file.string()), loaded.model()),
            kLoadEndOfFile);
  EXPECT_EQ(loaded.scene->m_materials.size(), 1u);

  auto again = test::NewScene();
  // ReadModel maps the same code to Malformed, keeps the raw code beside it, and leaves the second
  // scene without materials.
  const ModelReadResult result =
      ReadModel(*again.scene, platform::FromUtf8(file.string()), again.model());
  EXPECT_EQ(result.status, ModelReadStatus::Malformed);
  EXPECT_EQ(result.code, kLoadEndOfFile);
  EXPECT_EQ(ModelReadText(result), "the file ends inside a chunk");
  EXPECT_TRUE(again.scene->m_materials.empty());
}

TEST(LoaderMQO, RefusesFacesOutsideTheVertexList) {
  // Face indices are checked once the whole file is read, so an object's faces may name the
  // vertices of the whole model, but nothing outside it.
  const std::string twoObjects =
      "Object \"a\" {\n" + std::string(kCube) + "}\nObject \"b\" {\n" + std::string(kCube) +
      "\tface 1 {\n\t\t3 V(-8 -7 7)\n\t}\n}\n";
  // Indices are offset by the object's first vertex before the check: -8, -7 and 7 in the second
  // object become 0, 1 and 15, all inside the model's 16 vertices.
  EXPECT_EQ(ReadText(Text(twoObjects)).result, kLoadOk);
  // In order: 8 is past a single cube's 0..7, -1 is below 0, there is no vertex at all, and the
  // last index is beyond 32 bits.
  const std::vector<std::string> bad = {
      "Object \"o\" {\n" + std::string(kCube) + "\tface 1 {\n\t\t3 V(0 1 8)\n\t}\n}\n",
      "Object \"o\" {\n" + std::string(kCube) + "\tface 1 {\n\t\t3 V(-1 1 2)\n\t}\n}\n",
      "Object \"o\" {\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n",  // faces without vertices
      "Object \"o\" {\n" + std::string(kCube) +
          "\tface 1 {\n\t\t3 V(0 1 99999999999999999999)\n\t}\n}\n",
  };
  for (const auto& body : bad) {
    auto loaded = ReadText(Text(body));
    EXPECT_EQ(loaded.result, kLoadMalformed) << body;
    // A refused model gets no draw groups.
    EXPECT_TRUE(loaded.model().m_drawGroups.empty());
  }
}

// The 96 skipped bytes hold a '}' and a '{', so the block must be passed over by its byte count,
// not by matching braces. "Loose 4 [3]" does the same at top level, with "{}\n" as its three
// bytes.
TEST(LoaderMQO, PassesOverUnknownChunksAndBinaryBlocks) {
  std::string binary(96, '\n');
  binary[5] = '}';
  binary[6] = '{';
  auto loaded = ReadText(Text(
      "Thumbnail 2 2 24 rgb raw {\n\tFFFFFF\n}\n"
      "Scene {\n\tdirlights 1 {\n\t\tlight {\n\t\t\tdir 0 0 1\n\t\t}\n\t}\n}\n"
      "Unknown {\n\tNested {\n\t\tVector 8 [96]\n" + binary + "\t}\n}\n"
      "Loose 4 [3]\n{}\n\n"
      "Object \"o\" {\n\tvertexattr {\n\t\tweit {\n\t\t\t0 0.5\n\t\t}\n\t}\n" +
      std::string(kCube) + "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n"));
  ASSERT_EQ(loaded.result, kLoadOk);
  EXPECT_EQ(loaded.model().m_vertices.size(), 8u);
  EXPECT_EQ(loaded.model().m_faces.size(), 1u);
}

// [36] is 3 vertices × 3 floats × 4 bytes; the "\r\n" after the bytes and the empty weit chunk
// must not upset the reader.
TEST(LoaderMQO, ReadsVerticesFromBinaryChunks) {
  std::string floats;
  for (float v : {1.0f, 2.0f, 3.0f, -4.5f, 0.25f, 1e10f, 0.0f, 1.0f, 0.0f}) {
    floats.append(reinterpret_cast<const char*>(&v), 4);  // this build is little-endian
  }
  auto loaded = ReadText(Text(
      "Object \"o\" {\n\tBVertex 3 {\n\t\tVector 3 [36]\n" + floats +
      "\r\n\t\tweit {\n\t\t}\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n"));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& model = loaded.model();
  ASSERT_EQ(model.m_vertices.size(), 3u);
  EXPECT_EQ(model.m_vertices[1], (scene::Float3{-4.5f, 0.25f, 1e10f}));
  // A vertex without bone data gets bone -1 in the first slot.
  EXPECT_EQ(model.m_vertexBones[2], (scene::Float4{-1, 0, 0, 0}));
  EXPECT_EQ(model.m_vertexWeights.size(), 3u);
  EXPECT_EQ(model.m_vertexPairBones.size(), 3u);
  // A block whose byte count does not match its vector count is skipped, not read.
  auto mismatched = ReadText(Text("Object \"o\" {\n\tBVertex 3 {\n\t\tVector 3 [8]\n12345678\n"
                                  "\t}\n}\n"));
  // 3 vectors need 36 bytes, not 8, so the block is skipped and the object keeps no vertices, yet
  // the read succeeds.
  EXPECT_EQ(mismatched.result, kLoadOk);
  EXPECT_TRUE(mismatched.model().m_vertices.empty());
  // A block that ends early fails.
  EXPECT_EQ(ReadText(Text("Object \"o\" {\n\tBVertex 3 {\n\t\tVector 3 [36]\n1234")).result,
            kLoadMalformed);
}

TEST(LoaderMQO, ReadsSkinningFieldsOfVertexLines) {
  struct Case {
    std::string line;
    int pair;
    scene::Float4 bones;
    scene::Float4 weights;
  };
  const std::vector<Case> cases = {
      {"0 0 0", -1, {-1, 0, 0, 0}, {1, 0, 0, 0}},
      {"0 0 0 B(2) P(1) W(0.7)", 1, {1, 2, 0, 0}, {0.7f, 1 - 0.7f, 0, 0}},
      {"0 0 0 B(2) P(1) W(1)", 1, {2, 0, 0, 0}, {1, 0, 0, 0}},
      {"0 0 0 B(2) P(1) W(0.99)", 1, {1, 2, 0, 0}, {0.99f, 1 - 0.99f, 0, 0}},
      {"0 0 0 B(3) P(-1) W(0.5) B2(4) B3(5) B4(6) W2(0.25) W3(0.125) W4(0.125)", -1,
       {3, 4, 5, 6}, {0.5f, 0.25f, 0.125f, 0.125f}},
      {"0 0 0 B(3) X(1) W(0.5)", -1, {3, 0, 0, 0}, {0.5f, 0, 0, 0}},  // P absent
      {"0 0 0 B(3) P 1 W(0.5)", -1, {3, 0, 0, 0}, {1, 0, 0, 0}},       // P without parentheses
      {"0 0 0 B 3", -1, {-1, 0, 0, 0}, {1, 0, 0, 0}},
  };
  std::string body = "Object \"o\" {\n\tvertex 1 {\n";
  for (const auto& c : cases) body += "\t\t" + c.line + "\n";
  // The chunk declares 1 vertex, yet all eight full lines are read, as the size check shows; only
  // the short "1 2" is dropped.
  body += "\t\t1 2\n\t}\n}\n";  // too short: passed over
  auto loaded = ReadText(Text(body));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& model = loaded.model();
  ASSERT_EQ(model.m_vertices.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(model.m_vertexPairBones[i], cases[i].pair) << cases[i].line;
    EXPECT_EQ(model.m_vertexBones[i], cases[i].bones) << cases[i].line;
    EXPECT_EQ(model.m_vertexWeights[i], cases[i].weights) << cases[i].line;
  }
}

TEST(LoaderMQO, ReadsJapaneseNamesInEitherEncoding) {
  const std::string utf8Name = "\xE8\xB5\xA4\xE3\x81\x84\xE6\x9D\x90\xE8\xB3\xAA";  // 赤い材質
  const std::string cp932Name = "\x90\xD4\x82\xA2\x8D\xDE\x8E\xBF";
  const std::u16string expected = u"赤い材質";
  // Per line: a CP932 file with a binary block elsewhere, and a UTF-8 file without declaration.
  std::string binary = "\xE8\xB5\n\xFF\xFE\x80\x81\x82";
  auto cp932 = ReadText(Text("Blob {\n\tVector 2 [8]\n" + binary + "\n}\nMaterial 1 {\n\t\"" +
                             cp932Name + "\" col(1 1 1 1)\n}\n"));
  ASSERT_EQ(cp932.result, kLoadOk);
  EXPECT_EQ(cp932.scene->m_materials.at(0).m_name, expected);
  auto utf8 = ReadText(Text("Material 1 {\n\t\"" + utf8Name + "\" col(1 1 1 1)\n}\n"));
  EXPECT_EQ(utf8.scene->m_materials.at(0).m_name, expected);
  // The CodePage declaration also covers the BoneAnimation name, read into m_animationNames.
  auto declared = ReadText(Text("CodePage utf8\nMaterial 1 {\n\t\"" + utf8Name +
                                "\" col(1 1 1 1)\n}\nBoneAnimation \"" + utf8Name + "\" {\n}\n"));
  EXPECT_EQ(declared.scene->m_materials.at(0).m_name, expected);
  EXPECT_EQ(declared.model().m_animationNames.at(0), expected);
}

}  // namespace
}  // namespace importer
