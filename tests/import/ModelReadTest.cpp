// The one way a model file comes in: the table of formats, the reader process's answer and its
// parser, and reads through ReadModel that give exactly what the readers in the asking process
// give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "import/ModelFormats.h"
#include "import/ModelInput.h"
#include "import/ModelRead.h"
#include "import/ModelReply.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"

namespace importer {
namespace {

namespace fs = std::filesystem;

// kModels holds the scene-format sample files; kSource is the source tree, used for MQO files and
// the help page.
const fs::path kModels = VARIRER_SCENE_MODELS;
const fs::path kSource = VARIRER_SOURCE_DIR;

// Reads the whole file as raw bytes, so the UTF-8 text of the help page compares byte for byte; an
// unopenable file gives an empty string, which then fails the search.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelFormats, TheFilterAndTheListsComeFromTheTable) {
  // One combined entry lists every extension in table order, then one entry per format follows,
  // joined by ";;"; glTF puts both of its extensions in a single entry.
  EXPECT_EQ(ModelFileFilter(),
            u"対応している全ての形式(*.mqo *.mrba *.gltf *.glb *.vrm *.fbx *.obj *.dae *.pmx);;"
            u"Metasequoiaファイル(*.mqo);;VururBoneAnimationファイル(*.mrba);;"
            u"glTFファイル(*.gltf *.glb);;VRMファイル(*.vrm);;FBXファイル(*.fbx);;"
            u"OBJファイル(*.obj);;Colladaファイル(*.dae);;PMXファイル(*.pmx)");
  // The first argument goes before each extension and the second between them; the help page test
  // uses the same list with ", ".
  EXPECT_EQ(ModelExtensionList(".", " "), ".mqo .mrba .gltf .glb .vrm .fbx .obj .dae .pmx");
  // Matching ignores case: upper and mixed case extensions still count.
  for (const auto* name : {"a.mqo", "A.MRBA", "b.gltf", "c.GLB", "d.vrm", "e.fbx", "f.Obj",
                           "g.dae", "h.pmx"}) {
    EXPECT_TRUE(IsModelFileName(name)) << name;
  }
  // Only the last extension counts, and it must equal a table entry: .mrmqo is not a model name
  // here even though the MQO loader reads it, and a.mqo.txt, .mqo2 and a.gltf~ all fail.
  for (const auto* name : {"a.mrmqo", "a", "a.png", "a.mqo.txt", ".mqo2", "a.gltf~"}) {
    EXPECT_FALSE(IsModelFileName(name)) << name;
  }
  EXPECT_TRUE(IsMqoFileName("a.MQO"));
  EXPECT_FALSE(IsMqoFileName("a.vrm"));
  // The table also sorts formats by reader: .vrm goes to the scene file reader, .mrba does not.
  EXPECT_TRUE(IsSceneFileName("a.vrm"));
  EXPECT_FALSE(IsSceneFileName("a.mrba"));
}

// The help page names the model formats in one line; it must name exactly the table's.
TEST(ModelFormats, TheHelpPageListsExactlyTheTablesExtensions) {
  const std::string page = ReadBytes(kSource / "editor" / "help" / "Varirer.html");
  const std::string prefix = "モデルの読み込み（";
  const std::size_t at = page.find(prefix);
  ASSERT_NE(at, std::string::npos);
  // The closing bracket is the full-width one, searched from the prefix on so that an earlier
  // bracket cannot match.
  const std::size_t end = page.find("）", at);
  ASSERT_NE(end, std::string::npos);
  // Adding a format to the table without updating the help page fails here.
  EXPECT_EQ(page.substr(at + prefix.size(), end - at - prefix.size()),
            ModelExtensionList(".", ", "));
}

TEST(ModelRead, BudgetsGrowWithTheFileAndSettingsOverrideThem) {
  // An empty file gets the base budget: 256 MiB and 10 seconds.
  const ModelReadBudget small = BudgetForFileSize(0);
  EXPECT_EQ(small.memoryBytes, 256ull << 20);
  EXPECT_DOUBLE_EQ(small.seconds, 10.0);
  // 3,000,000 bytes adds 64 bytes of memory per input byte (192,000,000) and gives 13 seconds, 3
  // more than the empty file.
  const ModelReadBudget big = BudgetForFileSize(3'000'000);
  EXPECT_EQ(big.memoryBytes, (256ull << 20) + 64ull * 3'000'000);
  EXPECT_DOUBLE_EQ(big.seconds, 13.0);
  ModelReadBudget settings;
  settings.memoryBytes = 1000;
  settings.seconds = 0.5;
  // Settings with values set replace the computed budget whatever the file size.
  const ModelReadBudget set = BudgetForFileSize(3'000'000, settings);
  EXPECT_EQ(set.memoryBytes, 1000u);
  EXPECT_DOUBLE_EQ(set.seconds, 0.5);
  // For the largest size the memory sum would overflow; the result must still be nonzero.
  EXPECT_GT(BudgetForFileSize(~0ull).memoryBytes, 0u);  // no wrap
}

TEST(ModelRead, AGltfDocumentCountsTheFilesItNamesInside) {
  test::TempDir dir;
  // The document names m.bin twice, a file outside its folder, an inline data URI and one image.
  const auto gltf = dir.Write(
      "m.gltf", R"({"buffers": [{"uri" : "m.bin"}, {"uri":"m.bin"}, {"uri": "../outside.bin"},
                   {"uri": "data:application/octet-stream;base64,AAAA"}],
                   "images": [{"uri": "t.png"}]})");
  dir.Write("m.bin", std::string(1000, 'b'));
  dir.Write("t.png", std::string(200, 't'));
  const auto document = fs::file_size(gltf);
  // m.bin counts once despite two mentions; the outside file, absent here, and the data URI add
  // nothing.
  EXPECT_EQ(ModelInputBytes(gltf), document + 1000 + 200);
  const auto obj = dir.Write("m.obj", "v 0 0 0\n");
  // A format that names no other files counts only its own 8 bytes.
  EXPECT_EQ(ModelInputBytes(obj), 8u);
  // A missing file counts as 0 bytes rather than failing.
  EXPECT_EQ(ModelInputBytes(dir.path() / "none.gltf"), 0u);
}

// --- The answer of the reader process -----------------------------------------------------------

ModelData SmallModel() {
  // One triangle with bone data, an animation, a shown message and two materials: a plain one with
  // toon settings and one with a 2 by 1, 3-channel image, so that the round trip covers many
  // fields.
  ModelData data;
  data.model.m_name = u"モデル";
  data.model.m_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  data.model.m_vertexBones = {{0, -1, 0, 0}, {0, -1, 0, 0}, {1, -1, 0, 0}};
  data.model.m_vertexWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  data.model.m_vertexPairBones = {-1, -1, -1};
  data.model.m_facet = 59.5f;
  data.model.m_collisionMaterial = -1;
  data.model.m_animationNames = {u"Walk"};
  scene::Float4x4 identity{};
  // Sets elements 0, 5, 10 and 15, the diagonal of the 4 by 4 matrix.
  for (int i = 0; i < 4; ++i) identity.m[5 * i] = 1;
  // The first entry of animation 0 holds two matrices; the round trip checks that count.
  data.model.m_animations = {{{identity, identity}, {identity}}};
  scene::CFace face;
  face.m_material = 1;
  face.m_indices = {0, 1, 2};
  face.m_uvs = {{0, 0}, {1, 0}, {0, 1}};
  face.m_normal = {0, 0, -1};
  face.m_corners.resize(3);
  for (auto& corner : face.m_corners) corner.normal = {0, 0, -1};
  data.model.m_faces.push_back(face);
  // Marks the normals as coming from the file, so the face and corner normals travel in the reply.
  data.fileNormals = true;
  data.messages = {u"tex.pngの読み込みに失敗しました。"};
  scene::CMaterial plain;
  plain.m_name = u"plain";
  plain.m_color = {1, 0.5f, 0.25f, 1};
  plain.m_toonColor = {0.8f, 0.8f, 0.8f};
  plain.m_toonTexture = u"toon.png";
  scene::CMaterial textured;
  textured.m_name = u"textured";
  textured.m_texture = u"m_1.png";
  textured.m_textureFolder = u"/models";
  textured.m_width = 2;
  textured.m_height = 1;
  textured.m_channels = 3;
  // 6 bytes: width 2 times height 1 times 3 channels.
  const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  textured.m_pixels = std::make_shared<scene::PixelBuffer>(std::begin(pixels), std::end(pixels));
  data.materials = {plain, textured};
  return data;
}

// The same with a second face whose corners at the shared vertices have normals of their own, so
// that the normals go corner by corner.
ModelData CornerModel() {
  // Copies the first face with reversed winding and opposite normals, so the same vertices carry
  // two different corner normals.
  ModelData data = SmallModel();
  scene::CFace back = data.model.m_faces[0];
  back.m_indices = {0, 2, 1};
  back.m_normal = {0, 0, 1};
  for (auto& corner : back.m_corners) corner.normal = {0, 0, 1};
  data.model.m_faces.push_back(back);
  return data;
}

// Gathers every chunk the writer hands to the callback into one buffer, in the order they come.
std::vector<std::uint8_t> Reply(const ModelReadResult& result, ModelData data) {
  std::vector<std::uint8_t> bytes;
  WriteModelReply(result, data, [&](const std::uint8_t* at, std::size_t size) {
    bytes.insert(bytes.end(), at, at + size);
  });
  return bytes;
}

TEST(ModelReply, CarriesTheModelTheMaterialsAndWhatTheArchiveLeavesOut) {
  // The two models cover normals sent per vertex and normals sent per corner.
  for (const ModelData& sent : {SmallModel(), CornerModel()}) {
    const auto bytes = Reply({}, sent);
    ModelData got;
    const ModelReadResult result = ParseModelReply(bytes.data(), bytes.size(), got);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_TRUE(got.fileNormals);
    EXPECT_EQ(got.messages, sent.messages);
    EXPECT_EQ(got.model.m_name, sent.model.m_name);
    EXPECT_EQ(got.model.m_vertices, sent.model.m_vertices);
    EXPECT_EQ(got.model.m_vertexPairBones, sent.model.m_vertexPairBones);
    EXPECT_EQ(got.model.m_facet, 59.5f);
    // Face equality includes the corners and their normals.
    EXPECT_EQ(got.model.m_faces, sent.model.m_faces);  // corners and normals too
    EXPECT_EQ(got.model.m_animations.size(), 1u);
    EXPECT_EQ(got.model.m_animations[0][0].size(), 2u);
    ASSERT_EQ(got.materials.size(), 2u);
    EXPECT_EQ(got.materials[0].m_toonColor, sent.materials[0].m_toonColor);
    EXPECT_EQ(got.materials[0].m_toonTexture, u"toon.png");
    EXPECT_EQ(got.materials[1].m_textureFolder, u"/models");
    ASSERT_TRUE(got.materials[1].m_pixels);
    EXPECT_EQ(*got.materials[1].m_pixels, *sent.materials[1].m_pixels);
  }
}

// An image several materials use (an avatar's atlas) crosses once and arrives as one image; a
// material naming itself or a later one as the owner of its image breaks the form.
TEST(ModelReply, AnImageManyMaterialsUseCrossesOnce) {
  ModelData sent = SmallModel();
  scene::CMaterial& atlas = sent.materials[1];
  atlas.m_width = atlas.m_height = 64;
  atlas.m_channels = 4;
  // A 64 by 64, 4-channel image: 16,384 bytes.
  atlas.m_pixels = std::make_shared<scene::PixelBuffer>(64 * 64 * 4, std::uint8_t{0x5a});
  const std::size_t image = atlas.m_pixels->size();
  const auto single = Reply({}, sent);
  // The copies share material 1's pixel buffer through the same shared pointer.
  for (int copy = 0; copy < 3; ++copy) sent.materials.push_back(sent.materials[1]);
  const auto shared = Reply({}, sent);
  // Each further material costs its fields, not its image again.
  EXPECT_LT(shared.size(), single.size() + image);

  ModelData got;
  const ModelReadResult result = ParseModelReply(shared.data(), shared.size(), got);
  ASSERT_TRUE(result.ok()) << result.reason;
  ASSERT_EQ(got.materials.size(), 5u);
  ASSERT_TRUE(got.materials[1].m_pixels);
  EXPECT_EQ(*got.materials[1].m_pixels, *sent.materials[1].m_pixels);
  for (std::size_t m = 2; m < 5; ++m) {
    // Pointer equality: the parsed materials share one buffer, not equal copies.
    EXPECT_EQ(got.materials[m].m_pixels, got.materials[1].m_pixels) << m;
    EXPECT_EQ(got.materials[m].m_width, got.materials[1].m_width) << m;
    EXPECT_EQ(got.materials[m].m_channels, got.materials[1].m_channels) << m;
  }

  // The share index of a material comes right before its name; said as the material's own
  // index, the reply is refused.
  ModelData two = SmallModel();
  two.materials.push_back(two.materials[1]);
  two.materials[2].m_name = u"ZZ";
  auto bytes = Reply({}, two);
  // The bytes the writer puts before the name "ZZ"; searching for them avoids working out the
  // offset.
  const std::uint8_t name[] = {0xff, 0xfe, 0xff, 2, 'Z', 0, 'Z', 0};
  auto found = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
  ASSERT_NE(found, bytes.end());
  // Four bytes before the name sits the share index; the copy of material 1 points at 1.
  ASSERT_EQ(found[-4], 1);  // the image of material 1
  // Material 2 now names itself as the image's owner, which the parser must refuse.
  found[-4] = 2;
  ModelData refused;
  const ModelReadResult broken = ParseModelReply(bytes.data(), bytes.size(), refused);
  // A malformed reply is reported with the Crashed status.
  EXPECT_EQ(broken.status, ModelReadStatus::Crashed);
  EXPECT_NE(broken.reason.find("shares the image of material 2"), std::string::npos)
      << broken.reason;
}

TEST(ModelReply, CarriesTheReadersRefusal) {
  // A refusal from the reader: the status, code and reason must come back unchanged.
  ModelReadResult refusal;
  refusal.status = ModelReadStatus::TooLarge;
  refusal.code = kLoadTooLarge;
  refusal.reason = "too many bones: 2000000 of 1024";
  const auto bytes = Reply(refusal, SmallModel());
  ModelData got;
  const ModelReadResult result = ParseModelReply(bytes.data(), bytes.size(), got);
  EXPECT_EQ(result.status, ModelReadStatus::TooLarge);
  EXPECT_EQ(result.code, kLoadTooLarge);
  EXPECT_EQ(result.reason, refusal.reason);
  // A refused reply fills no model even though model data was passed to the writer.
  EXPECT_TRUE(got.model.m_faces.empty());
}

// Every reply cut short, and replies garbled in each part, answer "malformed" and fill nothing.
TEST(ModelReply, RefusesTruncatedAndGarbledReplies) {
  const auto whole = Reply({}, SmallModel());
  // Each prefix of the reply, from 0 bytes up to one byte short, must be rejected.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    ModelData got;
    const ModelReadResult result = ParseModelReply(whole.data(), size, got);
    ASSERT_EQ(result.status, ModelReadStatus::Crashed) << size;
    EXPECT_TRUE(result.reason.starts_with("answered malformed: ")) << size;
    // On failure the output stays empty, so no partly parsed model reaches the caller.
    EXPECT_TRUE(got.materials.empty() && got.model.m_faces.empty()) << size;
  }
  // Offsets into the reply: magic 0, version 4, status 8, code 12, reason 16.
  const auto at = [&](std::size_t offset, std::vector<std::uint8_t> bytes) {
    auto copy = whole;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
    return copy;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // One extra byte after a complete reply.
  auto trailing = whole;
  trailing.push_back(0);
  // The normals' form byte comes before the 3 vertex normals and the face normal.
  auto form = whole;
  // The reply ends with 3 vertex normals and 1 face normal of 12 bytes each (48 bytes); the byte
  // just before them is the form.
  form[whole.size() - 4 * 12 - 1] = 7;
  // With normals corner by corner: the last face's corner normal count (3) said as 2.
  auto corners = Reply({}, CornerModel());
  // The CornerModel reply ends with the last face's 3 corner normals (36 bytes), preceded by their
  // 4-byte count, whose low byte is set to 2.
  corners[corners.size() - 3 * 12 - 4] = 2;
  // The face's vertex indices begin after its material; vertex 2 said as 3.
  auto vertex = whole;
  {
    // The face's material 1 followed by indices 0, 1 and 2, each 4 bytes little-endian; the byte
    // at 12 is the low byte of the third index.
    const std::uint8_t indices[] = {3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    auto found = std::search(vertex.begin(), vertex.end(), std::begin(indices), std::end(indices));
    ASSERT_NE(found, vertex.end());
    found[12] = 3;
  }
  // Each case must give Crashed, the malformed prefix and its own fragment of the reason.
  const std::vector<Case> cases = {
      {"bad magic", at(0, {'X'}), "not a reply"},
      {"other version", at(4, {9}), "reply version 9"},
      {"unknown status", at(8, {99}), "status 99"},
      {"a status only the caller finds",
       at(8, {static_cast<std::uint8_t>(ModelReadStatus::Crashed)}), "status"},
      {"bytes after the end", trailing, "1 bytes after the end"},
      {"normals of an unknown form", form, "normals of form 7"},
      {"corner normals that do not match the corners", corners, "2 corner normals for 3"},
      {"a face naming a vertex the model lacks", vertex, "names vertex 3 of 3"},
      // Offset 21: the count of messages, after the empty reason and the normals flag.
      {"a huge count", at(21, {0xff, 0xff, 0xff, 0x7f}), "at offset"},
  };
  for (const Case& c : cases) {
    ModelData got;
    const ModelReadResult result = ParseModelReply(c.bytes.data(), c.bytes.size(), got);
    EXPECT_EQ(result.status, ModelReadStatus::Crashed) << c.what;
    EXPECT_NE(result.reason.find("answered malformed: "), std::string::npos) << c.what;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.what << ": " << result.reason;
    EXPECT_TRUE(got.materials.empty() && got.model.m_faces.empty()) << c.what;
  }
}

// --- Reads through ReadModel against the readers in the asking process ------------------------

void ExpectSameModel(const scene::DOrezErodoz3O& aScene, const scene::CModel& a,
                     const scene::DOrezErodoz3O& bScene, const scene::CModel& b,
                     const std::string& what) {
  // Compares every field of two models and their scenes' materials; matrices and draw vertices are
  // compared as raw bytes, so both paths must give bit-identical floats.
  EXPECT_EQ(a.m_name, b.m_name) << what;
  EXPECT_EQ(a.m_vertices, b.m_vertices) << what;
  EXPECT_EQ(a.m_vertexBones, b.m_vertexBones) << what;
  EXPECT_EQ(a.m_vertexWeights, b.m_vertexWeights) << what;
  EXPECT_EQ(a.m_vertexPairBones, b.m_vertexPairBones) << what;
  EXPECT_EQ(a.m_facet, b.m_facet) << what;
  EXPECT_EQ(a.m_depth, b.m_depth) << what;
  EXPECT_EQ(a.m_mirrorAxis, b.m_mirrorAxis) << what;
  EXPECT_EQ(a.m_firstMaterial, b.m_firstMaterial) << what;
  EXPECT_EQ(a.m_collisionMaterial, b.m_collisionMaterial) << what;
  EXPECT_EQ(a.m_animationNames, b.m_animationNames) << what;
  EXPECT_EQ(a.m_animationMaterials, b.m_animationMaterials) << what;
  // Asserts on sizes before indexing, so a shorter side stops the check instead of reading past
  // its end.
  ASSERT_EQ(a.m_animations.size(), b.m_animations.size()) << what;
  for (std::size_t k = 0; k < a.m_animations.size(); ++k) {
    ASSERT_EQ(a.m_animations[k].size(), b.m_animations[k].size()) << what;
    for (std::size_t bone = 0; bone < a.m_animations[k].size(); ++bone) {
      ASSERT_EQ(a.m_animations[k][bone].size(), b.m_animations[k][bone].size()) << what;
      EXPECT_EQ(0, std::memcmp(a.m_animations[k][bone].data(), b.m_animations[k][bone].data(),
                               a.m_animations[k][bone].size() * sizeof(scene::Float4x4)))
          << what;
    }
  }
  ASSERT_EQ(a.m_faces.size(), b.m_faces.size()) << what;
  for (std::size_t f = 0; f < a.m_faces.size(); ++f) {
    ASSERT_EQ(a.m_faces[f], b.m_faces[f]) << what << " face " << f;
  }
  ASSERT_EQ(a.m_drawGroups.size(), b.m_drawGroups.size()) << what;
  for (std::size_t g = 0; g < a.m_drawGroups.size(); ++g) {
    const auto& x = a.m_drawGroups[g];
    const auto& y = b.m_drawGroups[g];
    EXPECT_EQ(x.material, y.material) << what;
    EXPECT_EQ(x.palette, y.palette) << what;
    ASSERT_EQ(x.vertices.size(), y.vertices.size()) << what;
    EXPECT_EQ(0, std::memcmp(x.vertices.data(), y.vertices.data(),
                             x.vertices.size() * sizeof(scene::DrawVertex)))
        << what << " group " << g;
  }
  ASSERT_EQ(aScene.m_materials.size(), bScene.m_materials.size()) << what;
  for (std::size_t m = 0; m < aScene.m_materials.size(); ++m) {
    const auto& x = aScene.m_materials[m];
    const auto& y = bScene.m_materials[m];
    EXPECT_EQ(x.m_name, y.m_name) << what;
    EXPECT_EQ(x.m_color, y.m_color) << what;
    EXPECT_EQ(x.m_diffuse, y.m_diffuse) << what;
    EXPECT_EQ(x.m_ambient, y.m_ambient) << what;
    EXPECT_EQ(x.m_emissive, y.m_emissive) << what;
    EXPECT_EQ(x.m_specular, y.m_specular) << what;
    EXPECT_EQ(x.m_power, y.m_power) << what;
    EXPECT_EQ(x.m_texture, y.m_texture) << what;
    EXPECT_EQ(x.m_alphaPlane, y.m_alphaPlane) << what;
    EXPECT_EQ(x.m_bump, y.m_bump) << what;
    EXPECT_EQ(x.m_textureFolder, y.m_textureFolder) << what;
    EXPECT_EQ(x.m_toonColor, y.m_toonColor) << what;
    EXPECT_EQ(x.m_toonTexture, y.m_toonTexture) << what;
    EXPECT_EQ(x.m_width, y.m_width) << what;
    EXPECT_EQ(x.m_height, y.m_height) << what;
    EXPECT_EQ(x.m_channels, y.m_channels) << what;
    // Pixels are compared by content; texture views only by presence, since each scene makes its
    // own.
    EXPECT_EQ(x.m_pixels != nullptr, y.m_pixels != nullptr) << what;
    if (x.m_pixels && y.m_pixels) {
      EXPECT_EQ(*x.m_pixels, *y.m_pixels) << what;
    }
    EXPECT_EQ(x.m_textureView.get() != nullptr, y.m_textureView.get() != nullptr) << what;
  }
}

// A scene that already holds a material of an earlier model, so that the indices move.
test::LoadedModel SceneWithOneMaterial() {
  // The earlier material takes index 0, so the model's materials start at 1 and any index not
  // offset shows.
  test::LoadedModel loaded = test::NewScene();
  loaded.scene->m_materials.emplace_back();
  loaded.scene->m_materials.back().m_name = u"earlier";
  return loaded;
}

TEST(ModelRead, MqoModelsReadAsTheMqoReaderReadsThem) {
  std::vector<fs::path> files;
  // Collects every .mqo, .mrba and .mrmqo file under three source folders.
  for (const auto& folder : {kSource / "kit", kSource / "samples" / "demo", kSource / "DoNotTouch"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".mqo" || ext == ".mrba" || ext == ".mrmqo") files.push_back(entry.path());
    }
  }
  // A floor on the count, so that an empty or moved folder cannot pass with nothing checked.
  ASSERT_GE(files.size(), 15u);
  for (const auto& file : files) {
    const std::u16string path = platform::FromUtf8(file.string());
    test::LoadedModel direct = SceneWithOneMaterial();
    test::MessageCatcher directMessages;
    // Reads each file once with the MQO reader directly and once through ReadModel, each into its
    // own fresh scene.
    ASSERT_EQ(ReadMqoFile(*direct.scene, path, direct.model()), kLoadOk) << file;
    test::LoadedModel through = SceneWithOneMaterial();
    test::MessageCatcher throughMessages;
    const ModelReadResult result = ReadModel(*through.scene, path, through.model());
    ASSERT_TRUE(result.ok()) << file << ": " << ModelReadText(result);
    // The messages shown must match as well as the model.
    EXPECT_EQ(directMessages.messages, throughMessages.messages) << file;
    ExpectSameModel(*direct.scene, direct.model(), *through.scene, through.model(), file.string());
  }
}

TEST(ModelRead, SceneFilesReadThroughTheReaderAsTheyReadInProcess) {
  for (const char* name : {"arm.gltf", "arm.glb", "arm.vrm", "arm.fbx", "arm.dae", "crate.obj",
                           "doll.pmx", "balloon.gltf", "chain.glb", "prop.glb", "escape.obj"}) {
    const std::u16string path = platform::FromUtf8((kModels / name).string());
    test::LoadedModel direct = SceneWithOneMaterial();
    test::MessageCatcher directMessages;
    std::string reason;
    ASSERT_EQ(ReadSceneFile(*direct.scene, path, direct.model(), &reason), kLoadOk)
        << name << ": " << reason;
    const auto directShown = directMessages.messages;
    test::LoadedModel through = SceneWithOneMaterial();
    test::MessageCatcher throughMessages;
    std::vector<double> fractions;
    ModelReadControl control;
    // Records each progress fraction reported during the read.
    control.progress = [&](double fraction, std::string_view) { fractions.push_back(fraction); };
    const ModelReadResult result = ReadModel(*through.scene, path, through.model(), &control);
    ASSERT_TRUE(result.ok()) << name << ": " << ModelReadText(result);
    EXPECT_EQ(directShown, throughMessages.messages) << name;
    ExpectSameModel(*direct.scene, direct.model(), *through.scene, through.model(), name);
    ASSERT_FALSE(fractions.empty()) << name;
    // Progress must never go back and must end at exactly 1.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << name;
    EXPECT_EQ(fractions.back(), 1.0) << name;
  }
}

// A model that cannot be finished (no device for its draw lists) leaves the scene as it was.
TEST(ModelRead, AFailedFinishLeavesTheSceneAsItWas) {
  // One MQO and one scene-format file, so both readers' results go through FinishModel.
  for (const fs::path& file : {kSource / "kit" / "Box.mqo", kModels / "prop.glb"}) {
    test::LoadedModel loaded = SceneWithOneMaterial();
    // Without a device FinishModel cannot build the draw lists.
    loaded.scene->m_device.reset();
    ModelData data;
    // ReadModelData reads the file without touching any scene; it must succeed and bring
    // materials.
    ASSERT_TRUE(ReadModelData(platform::FromUtf8(file.string()), data).ok()) << file;
    ASSERT_FALSE(data.materials.empty()) << file;
    const ModelReadResult result =
        FinishModel(*loaded.scene, std::move(data), loaded.model());
    // The failed finish gives Malformed and leaves only the earlier material and no faces.
    EXPECT_EQ(result.status, ModelReadStatus::Malformed) << file;
    EXPECT_EQ(loaded.scene->m_materials.size(), 1u) << file;
    EXPECT_TRUE(loaded.model().m_faces.empty()) << file;
  }
}

TEST(ModelRead, FilesThatCannotBeOpenedAreRefusedBeforeAnyReader) {
  test::TempDir dir;
  // A folder whose name looks like a model file.
  fs::create_directory(dir.path() / "folder.glb");
  for (const fs::path& file : {dir.path() / "none.glb", dir.path() / "none.mqo",
                               dir.path() / "folder.glb"}) {
    test::LoadedModel loaded = test::NewScene();
    const ModelReadResult result =
        ReadModel(*loaded.scene, platform::FromUtf8(file.string()), loaded.model());
    // Missing files and folders get CannotOpen before any reader runs.
    EXPECT_EQ(result.status, ModelReadStatus::CannotOpen) << file;
    EXPECT_EQ(result.code, kLoadCannotOpen) << file;
  }
}

}  // namespace
}  // namespace importer
