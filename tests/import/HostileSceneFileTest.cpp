// The scene-file conversion on files made to hurt it: each ends with a clear refusal, naming the
// limit and the file's figure, or with a correct model, and the memory stays near what the model
// needs.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "import/Normals.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "tests/support/HostileModels.h"

namespace importer {
namespace {

namespace fs = std::filesystem;

const fs::path kModels = VARIRER_SCENE_MODELS;

struct Converted {
  int result = 0;
  std::string reason;
  ModelData data;
  long peakGrowthKb = 0;  // how far the process's peak memory rose during the conversion
};

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Converted Convert(const fs::path& file, const SceneFileLimits& limits = {}) {
  Converted c;
  const long before = PeakKb();
  c.result = ConvertSceneFile(platform::FromUtf8(file.string()), c.data, &c.reason, limits);
  c.peakGrowthKb = PeakKb() - before;
  return c;
}

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The budget the reader process sets for a file of this size.
SceneFileLimits BudgetFor(const fs::path& file) {
  SceneFileLimits limits;
  limits.memoryBytes = (256ull << 20) + 64 * fs::file_size(file);
  return limits;
}

TEST(ConvertSceneFile, GivesTheModelWithMaterialsFromZeroAndNoDeviceObjects) {
  Converted prop = Convert(kModels / "prop.glb");
  ASSERT_EQ(prop.result, kLoadOk) << prop.reason;
  EXPECT_EQ(prop.data.model.m_name, u"prop");
  EXPECT_EQ(prop.data.model.m_firstMaterial, 0);
  ASSERT_EQ(prop.data.materials.size(), 2u);
  EXPECT_EQ(prop.data.materials[0].m_texture, u"prop_0.png");
  ASSERT_TRUE(prop.data.materials[0].m_pixels);
  EXPECT_EQ(prop.data.materials[0].m_width, 2);
  EXPECT_FALSE(prop.data.materials[0].m_textureView);
  for (const auto& face : prop.data.model.m_faces) {
    EXPECT_TRUE(face.m_material == 0 || face.m_material == 1);
  }
  EXPECT_TRUE(prop.data.model.m_drawGroups.empty());
  // The file's normals at every corner.
  ASSERT_TRUE(prop.data.fileNormals);
  for (const auto& face : prop.data.model.m_faces) {
    ASSERT_EQ(face.m_corners.size(), face.m_indices.size());
    for (const auto& corner : face.m_corners) {
      const scene::Float3 n = corner.normal;
      EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    }
  }

  // An OBJ without normals: the facet angle, and no normals yet.
  Converted crate = Convert(kModels / "crate.obj");
  ASSERT_EQ(crate.result, kLoadOk) << crate.reason;
  EXPECT_FALSE(crate.data.fileNormals);
  EXPECT_FLOAT_EQ(crate.data.model.m_facet, 59.5f);
  for (const auto& face : crate.data.model.m_faces) EXPECT_TRUE(face.m_corners.empty());
}

// Assimp's glTF 1.0 reader ends the process on this file: only a process that may die reads it.
TEST(ConvertSceneFileDeathTest, AnAccessorPastItsViewInGltf1EndsTheProcessThatReadsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir dir;
  const fs::path file = hostile::WriteAccessorPastView(dir.path());
  EXPECT_EXIT(
      {
        ModelData data;
        ConvertSceneFile(platform::FromUtf8(file.string()), data);
      },
      testing::KilledBySignal(SIGABRT), "count \\* stride <= bufferView->byteLength");
}

TEST(ConvertSceneFile, PrimitivesAndAccessorsAssimpWouldOverrunAreRefusedBeforeItReads) {
  test::TempDir dir;
  const std::string fan = Text(hostile::WriteShortTriangleFan(dir.path() / "fan"));
  struct Case {
    std::string json;
    const char* reason;
  };
  const Case cases[] = {
      {fan, "glTF: a triangle fan (mode 6) of 2 indices, fewer than its least of 3"},
      {Replaced(fan, "\"mode\":6", "\"mode\":5"),
       "glTF: a triangle strip (mode 5) of 2 indices, fewer than its least of 3"},
      {Replaced(fan, "\"mode\":6", "\"mode\":9"), "glTF: a primitive of an unknown mode"},
      {Replaced(fan, "\"count\":3,", "\"count\":4000,"),
       "glTF: an accessor runs past the end of its buffer view"},
      {Replaced(fan, "\"byteLength\":40}]", "\"byteLength\":4}]"),
       "glTF: a buffer view runs past the end of its buffer"},
      {Replaced(fan, "\"indices\":1", "\"indices\":7"),
       "glTF: a reference to an accessor that is not there"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir.Write("case/fan.gltf", c.json);
    fs::copy_file(dir.path() / "fan" / "fan.bin", dir.path() / "case" / "fan.bin",
                  fs::copy_options::overwrite_existing);
    Converted converted = Convert(file);
    EXPECT_EQ(converted.result, kLoadSceneUnreadable) << c.reason;
    EXPECT_EQ(converted.reason, c.reason);
  }
  // The same fan with a third index is a triangle.
  const std::string three = Replaced(Replaced(fan, "\"count\":2,", "\"count\":3,"),
                                     "\"byteLength\":4}", "\"byteLength\":6}");
  const fs::path file = dir.Write("three/fan.gltf", Replaced(three, "\"byteLength\":40", "\"byteLength\":42"));
  std::string bin = Text(dir.path() / "fan" / "fan.bin");
  bin += std::string("\x02\x00", 2);
  dir.Write("three/fan.bin", bin);
  Converted triangle = Convert(file);
  ASSERT_EQ(triangle.result, kLoadOk) << triangle.reason;
  EXPECT_EQ(triangle.data.model.m_faces.size(), 1u);
}

TEST(ConvertSceneFile, KeyTimesThatAreNotFiniteArePassedOver) {
  test::TempDir dir;
  Converted nan = Convert(hostile::WriteNanKeyTime(dir.path()));
  ASSERT_EQ(nan.result, kLoadOk) << nan.reason;
  const scene::CModel& model = nan.data.model;
  ASSERT_EQ(model.m_animationNames.size(), 1u);
  ASSERT_EQ(model.m_animations[0].size(), 1u);  // one bone
  const auto& frames = model.m_animations[0][0];
  ASSERT_FALSE(frames.empty());
  for (const auto& m : frames) {
    for (const float v : m.m) ASSERT_TRUE(std::isfinite(v));
  }
  // A second long (its scale keys); the translation keys at 0 s and 0.5 s move the bone from
  // y = 0 to y = 1 m, which it holds to the end.
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_NEAR(frames.front().m[13], 0.0f, 1e-3f);
  EXPECT_NEAR(frames[15].m[13], kModelUnitsPerMetre, 1e-2f);
  EXPECT_NEAR(frames.back().m[13], kModelUnitsPerMetre, 1e-2f);
}

TEST(ConvertSceneFile, LongAnimationsSampleOnlyTheNodesThatMoveBonesAndAreCountedFirst) {
  test::TempDir dir;
  // Many nodes, none of them on the way to the bone: only the bone and its parent are placed.
  Converted many = Convert(hostile::WriteLongAnimations(dir.path() / "many", 20'000, 4, 60.0));
  ASSERT_EQ(many.result, kLoadOk) << many.reason;
  ASSERT_EQ(many.data.model.m_animations.size(), 4u);
  const auto& frames = many.data.model.m_animations[3][0];
  ASSERT_EQ(frames.size(), 1801u);
  // The key at 60 s puts the bone 1 m up, halfway at 30 s.
  EXPECT_NEAR(frames[900].m[13], 0.5f * kModelUnitsPerMetre, 1e-2f);
  EXPECT_NEAR(frames.back().m[13], kModelUnitsPerMetre, 1e-2f);

  // The work is counted before it is done: 2 nodes × 1801 frames × 4 animations.
  SceneFileLimits work;
  work.nodeSamples = 10'000;
  Converted refused =
      Convert(hostile::WriteLongAnimations(dir.path() / "refused", 100, 4, 60.0), work);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason,
            "node placements (nodes moving bones × frames over all animations) 10806 passes the "
            "limit of 10000");
  // And the matrices they make, against the memory budget.
  SceneFileLimits memory;
  memory.memoryBytes = 100'000;
  refused = Convert(dir.path() / "refused" / "long.gltf", memory);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason,
            "bone matrices (bones × frames over all animations) 7204 would take about 461056 "
            "bytes, more than the memory budget of 100000 bytes");
}

TEST(ConvertSceneFile, ALargePolygonBecomesAStripWhoseNormalsTakeLinearMemory) {
  test::TempDir dir;
  const fs::path file = hostile::WriteLargePolygon(dir.path());
  Converted polygon = Convert(file);
  ASSERT_EQ(polygon.result, kLoadOk) << polygon.reason;
  scene::CModel& model = polygon.data.model;
  ASSERT_EQ(model.m_faces.size(), 19'998u);
  ASSERT_FALSE(polygon.data.fileNormals);
  const long before = PeakKb();
  ComputeNormals(model);
  EXPECT_LT(PeakKb() - before, 100'000);  // a fan from one corner took 1.6 GB
  EXPECT_LT(polygon.peakGrowthKb, 100'000);
  std::size_t most = 0;
  for (const auto& at : model.m_vertexFaces) most = std::max<std::size_t>(most, at.faces.size());
  EXPECT_LE(most, 4u);
  // A flat circle facing the file's +z: every normal faces the camera (z negated), and the
  // triangles cover the circle's area once.
  // Three neighbouring corners of the circle lie on one line at float precision: the strip's
  // first and last triangles (as a fan's) have no area and no normal.
  double area = 0;
  int flat = 0;
  for (const auto& face : model.m_faces) {
    if (face.m_normal.z == 0.0f) {
      ++flat;
      continue;
    }
    for (const auto& corner : face.m_corners) ASSERT_NEAR(corner.normal.z, -1.0f, 1e-5f);
    const auto& p = model.m_vertices;
    const scene::Float3 a = p[face.m_indices[0]], b = p[face.m_indices[1]], c = p[face.m_indices[2]];
    area += 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  }
  EXPECT_LE(flat, 20);
  EXPECT_NEAR(area, M_PI * kModelUnitsPerMetre * kModelUnitsPerMetre, 1.0);

  // Triangles are counted before the meshes are made.
  SceneFileLimits faces;
  faces.faces = 10'000;
  Converted refused = Convert(file, faces);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason, "faces after triangulation 19998 passes the limit of 10000");

  // A fan of triangles written as such still meets at one vertex: its normals' work is counted.
  std::string fan = "v 0 0 0\n";
  for (int i = 0; i <= 2000; ++i) fan += "v " + std::to_string(std::cos(i * 0.003)) + " " +
                                         std::to_string(std::sin(i * 0.003)) + " 0\n";
  for (int i = 2; i <= 2001; ++i) {
    fan += "f 1 " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
  }
  SceneFileLimits pairs;
  pairs.normalPairs = 1'000'000;
  refused = Convert(dir.Write("fan.obj", fan), pairs);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason,
            "faces meeting at a vertex, squared and summed over the vertices 4007998 passes the "
            "limit of 1000000");
}

TEST(ConvertSceneFile, APmxOfManyMaterialsAndBonesIsRefusedBeforeAssimpReadsIt) {
  test::TempDir dir;
  // 2,000 × 1,000: Assimp would make two million bones, 2.2 GB.
  Converted crowd = Convert(hostile::WriteManyMaterialsAndBones(dir.path() / "crowd"));
  EXPECT_EQ(crowd.result, kLoadTooLarge);
  EXPECT_EQ(crowd.reason, "materials × bones 2000000 passes the limit of 1000000");
  EXPECT_LT(crowd.peakGrowthKb, 50'000);
  // Within the limit, but not within the budget of a 40 KB file.
  const fs::path smaller = hostile::WriteManyMaterialsAndBones(dir.path() / "smaller", 300, 1000);
  Converted budget = Convert(smaller, BudgetFor(smaller));
  EXPECT_EQ(budget.result, kLoadTooLarge);
  EXPECT_TRUE(budget.reason.starts_with("materials × bones 300000 would take about ")) << budget.reason;
  EXPECT_NE(budget.reason.find("more than the memory budget of "), std::string::npos);
  EXPECT_LT(budget.peakGrowthKb, 50'000);
  // More bones than a model may have.
  Converted bones = Convert(hostile::WriteManyMaterialsAndBones(dir.path() / "bones", 1, 2000));
  EXPECT_EQ(bones.result, kLoadTooLarge);
  EXPECT_EQ(bones.reason, "bones 2000 passes the limit of 1024");
  // A few of each read as before.
  Converted few = Convert(hostile::WriteManyMaterialsAndBones(dir.path() / "few", 3, 4));
  ASSERT_EQ(few.result, kLoadOk) << few.reason;
  EXPECT_EQ(few.data.materials.size(), 3u);
}

TEST(ConvertSceneFile, AnEmbeddedImageIsMeasuredBeforeItIsDecodedAndDecodedOnce) {
  test::TempDir dir;
  // Six materials of one small image share its pixels.
  Converted shared = Convert(hostile::WriteSharedLargeImage(dir.path() / "small", 6, 64));
  ASSERT_EQ(shared.result, kLoadOk) << shared.reason;
  ASSERT_EQ(shared.data.materials.size(), 6u);
  ASSERT_TRUE(shared.data.materials[0].m_pixels);
  EXPECT_EQ(shared.data.materials[0].m_width, 64);
  for (const auto& material : shared.data.materials) {
    EXPECT_EQ(material.m_pixels, shared.data.materials[0].m_pixels);
  }
  // Each finished material shows it, from one texture.
  test::LoadedModel loaded = test::NewScene();
  ASSERT_EQ(ReadSceneFile(*loaded.scene, platform::FromUtf8((dir.path() / "small" / "shared.glb").string()),
                          loaded.model()),
            kLoadOk);
  ASSERT_EQ(loaded.scene->m_materials.size(), 6u);
  for (const auto& material : loaded.scene->m_materials) {
    ASSERT_TRUE(material.m_textureView);
    EXPECT_EQ(material.m_textureView, loaded.scene->m_materials[0].m_textureView);
  }

  // 4096 × 4096 RGBA (64 MiB decoded) in a file of 66 KB: refused by its header, undecoded.
  const fs::path large = hostile::WriteSharedLargeImage(dir.path() / "large", 6, 4096);
  SceneFileLimits budget;
  budget.memoryBytes = 100'000'000;
  Converted refused = Convert(large, budget);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason,
            "an image of 4096 × 4096 pixels, decoded bytes 67108864 would take about 134217728 "
            "bytes, more than the memory budget of 100000000 bytes");
  EXPECT_LT(refused.peakGrowthKb, 30'000);
  SceneFileLimits images;
  images.imageBytes = 1'000'000;
  refused = Convert(large, images);
  EXPECT_EQ(refused.result, kLoadTooLarge);
  EXPECT_EQ(refused.reason,
            "an image of 4096 × 4096 pixels, decoded bytes (with the images before it) 67108864 "
            "passes the limit of 1000000");
}

TEST(ConvertSceneFile, AModelLinkedIntoTheFolderIsReadBesideTheFileItNames) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directories(dir.path() / "story");
  for (const char* name : {"arm.gltf", "arm.bin"}) {
    fs::copy_file(kModels / name, dir.path() / "elsewhere" / name);
  }
  const fs::path link = dir.path() / "story" / "hero.gltf";
  fs::create_symlink(dir.path() / "elsewhere" / "arm.gltf", link);
  Converted hero = Convert(link);
  ASSERT_EQ(hero.result, kLoadOk) << hero.reason;
  EXPECT_EQ(hero.data.model.m_name, u"hero");
  EXPECT_EQ(hero.data.model.m_vertices.size(), 20u);
  EXPECT_EQ(SceneFileCompanions(link), std::vector<std::string>{"arm.bin"});
}

// A triangle modelled in centimetres (corners at 0 and 100 cm) skinned to one joint under a
// skeleton scaled to metres; its mesh node is left unscaled, as glTF skins ignore it.
std::string CentimetreTriangleGltf() {
  std::string bin;
  auto put = [&](std::initializer_list<float> values) {
    for (const float v : values) bin.append(reinterpret_cast<const char*>(&v), 4);
  };
  put({0, 0, 0, 100, 0, 0, 0, 100, 0});                          // positions, 36 bytes
  bin.append(12, '\0');                                          // joints, 12 bytes
  put({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});                     // weights, 48 bytes
  put({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});         // inverse bind, 64 bytes
  std::string base64;
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < bin.size(); i += 3) {
    const auto b = [&](std::size_t k) {
      return k < bin.size() ? static_cast<unsigned char>(bin[k]) : 0u;
    };
    const unsigned triple = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    const std::size_t present = std::min<std::size_t>(3, bin.size() - i);
    for (std::size_t k = 0; k < 4; ++k) {
      base64 += k <= present ? digits[(triple >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],
"nodes":[{"name":"Body","mesh":0,"skin":0},{"name":"Armature","scale":[0.01,0.01,0.01],"children":[2]},
{"name":"Root"}],
"skins":[{"joints":[2],"inverseBindMatrices":3}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2}}]}],
"accessors":[
{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[100,100,0]},
{"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},
{"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},
{"bufferView":3,"componentType":5126,"count":1,"type":"MAT4"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},
{"buffer":0,"byteOffset":48,"byteLength":48},{"buffer":0,"byteOffset":96,"byteLength":64}],
"buffers":[{"byteLength":160,"uri":"data:application/octet-stream;base64,)" +
         base64 + R"("}]})";
}

TEST(ConvertSceneFile, ASkinnedMeshStandsWhereItsSkeletonBindsIt) {
  test::TempDir dir;
  Converted triangle = Convert(dir.Write("triangle.gltf", CentimetreTriangleGltf()));
  ASSERT_EQ(triangle.result, kLoadOk) << triangle.reason;
  // 100 cm is 1 m: 150 units, drawn so with every bone matrix the identity (no animation).
  const auto& vertices = triangle.data.model.m_vertices;
  ASSERT_EQ(vertices.size(), 3u);
  float top = 0;
  for (const auto& v : vertices) top = std::max(top, v.y);
  EXPECT_NEAR(top, kModelUnitsPerMetre, 1e-3f);
}

}  // namespace
}  // namespace importer
