// Scene files read through Assimp: the test models are made by tools/scenegen.py (glTF, GLB, VRM,
// OBJ, PMX) and tools/sceneconvert (FBX and Collada through Assimp's exporter) at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "import/BonePose.h"
#include "import/LoaderMQO.h"
#include "import/ModelFormats.h"
#include "import/SceneFileReader.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "scene/RowRoles.h"

namespace importer {
namespace {

namespace fs = std::filesystem;
using test::LoadedModel;

const fs::path kModels = VARIRER_SCENE_MODELS;
constexpr float kUnits = kModelUnitsPerMetre;

LoadedModel Read(const fs::path& file, std::string* reason = nullptr,
                 const SceneFileLimits& limits = {}) {
  LoadedModel loaded = test::NewScene();
  loaded.result = ReadSceneFile(*loaded.scene, platform::FromUtf8(file.string()), loaded.model(),
                                reason, limits);
  return loaded;
}

// A vertex as the shader skins it: row vector times the stored matrices, weighted.
scene::Float3 Skin(const scene::Float3& p, const scene::Float4& bones, const scene::Float4& weights,
                   const scene::Float4x4* pose, int count) {
  const float b[4] = {bones.x, bones.y, bones.z, bones.w};
  const float w[4] = {weights.x, weights.y, weights.z, weights.w};
  double out[3] = {0, 0, 0}, claimed = 0;
  for (int k = 0; k < 4; ++k) {
    const int index = static_cast<int>(std::lround(b[k]));
    if (b[k] < -0.5f || w[k] == 0.0f || index >= count) continue;
    const scene::Float4x4& m = pose[index];
    for (int c = 0; c < 3; ++c) {
      out[c] += w[k] * (p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c));
    }
    claimed += w[k];
  }
  const double rest = 1.0 - claimed;
  return {static_cast<float>(out[0] + rest * p.x), static_cast<float>(out[1] + rest * p.y),
          static_cast<float>(out[2] + rest * p.z)};
}

float Height(const scene::CModel& model) {
  float low = 1e30f, high = -1e30f;
  for (const auto& v : model.m_vertices) {
    low = std::min(low, v.y);
    high = std::max(high, v.y);
  }
  return high - low;
}

std::size_t AnimationNamed(const scene::CModel& model, std::u16string_view name) {
  for (std::size_t a = 0; a < model.m_animationNames.size(); ++a) {
    if (model.m_animationNames[a] == name) return a;
  }
  return model.m_animationNames.size();
}

float Distance(const scene::Float3& a, const scene::Float3& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The arm of 1.6 m in every format that carries it. Its upper bone turns about z at the elbow
// (0.8 m up) by 90 degrees over one second; FBX and glTF keep the animation, Assimp's Collada
// writer cannot, so the Collada arm stands still.
struct ArmCase {
  const char* file;
  bool animated;
};

class ArmTest : public testing::TestWithParam<ArmCase> {};

TEST_P(ArmTest, StandsUprightAtCharacterSizeWithItsSkeletonAndPlaysTheFilesPoses) {
  std::string reason;
  LoadedModel loaded = Read(kModels / GetParam().file, &reason);
  ASSERT_EQ(loaded.result, kLoadOk) << reason;
  scene::CModel& model = loaded.model();
  // 1.6 m standing on the ground, y up.
  EXPECT_NEAR(Height(model), 1.6f * kUnits, 0.01f);
  for (const auto& v : model.m_vertices) EXPECT_GE(v.y, -0.01f);
  EXPECT_EQ(model.m_name, u"arm");
  ASSERT_FALSE(loaded.scene->m_materials.empty());
  EXPECT_EQ(loaded.scene->m_materials[model.m_firstMaterial].m_name, u"Skin");
  const scene::Float4 skin = loaded.scene->m_materials[model.m_firstMaterial].m_color;
  EXPECT_NEAR(skin.x, 0.9f, 1e-4f);
  EXPECT_NEAR(skin.z, 0.5f, 1e-4f);
  EXPECT_EQ(skin.w, 1.0f);

  // The file's normals, which point outwards from the column's axis, are turned into the solid as
  // the renderer takes them, and each face's corners turn so that the face's own normal (from its
  // corner order) agrees with them: fronts stay in front.
  for (const auto& face : model.m_faces) {
    ASSERT_EQ(face.m_indices.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const scene::Float3 p = model.m_vertices[face.m_indices[k]];
      const scene::Float3 n = face.m_corners[k].normal;
      EXPECT_LT(n.x * p.x + n.z * p.z, 0.0f);
      EXPECT_GT(n.x * face.m_normal.x + n.y * face.m_normal.y + n.z * face.m_normal.z, 0.5f);
    }
  }
  // Every vertex is weighted, the weights sum to one, and the elbow ring is shared by both bones.
  std::size_t shared = 0;
  for (std::size_t v = 0; v < model.m_vertices.size(); ++v) {
    const scene::Float4 w = model.m_vertexWeights[v];
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
    if (w.x > 0.4f && w.x < 0.6f) ++shared;
  }
  EXPECT_EQ(shared, 4u);

  if (!GetParam().animated) {
    EXPECT_TRUE(model.m_animations.empty());
    return;
  }
  const std::size_t a = AnimationNamed(model, u"Wave");
  ASSERT_LT(a, model.m_animations.size());
  ASSERT_EQ(model.m_animations[a].size(), 2u);
  for (const auto& bone : model.m_animations[a]) EXPECT_EQ(bone.size(), 31u);  // 1 s at 30 fps

  // Frames 0, 15 and 30 are 0, 0.5 and 1 second: the upper bone has turned 0, 45 and 90 degrees
  // about the elbow.
  model.m_currentAnimation = static_cast<std::int32_t>(a);
  for (const int frame : {0, 15, 30}) {
    model.m_animationFrame = frame;
    scene::Float4x4 pose[kBonePoseCount];
    GetBonePose(model, pose);
    const double angle = frame / 30.0 * 90.0 * 3.14159265358979 / 180.0;
    for (std::size_t v = 0; v < model.m_vertices.size(); ++v) {
      const scene::Float3 p = model.m_vertices[v];
      if (p.y < 1.1f * kUnits) continue;  // the upper arm, weighted to the upper bone alone
      const double x = p.x, y = p.y - 0.8 * kUnits;
      const scene::Float3 expected{static_cast<float>(x * std::cos(angle) - y * std::sin(angle)),
                                   static_cast<float>(x * std::sin(angle) + y * std::cos(angle) +
                                                      0.8 * kUnits),
                                   p.z};
      const scene::Float3 moved =
          Skin(p, model.m_vertexBones[v], model.m_vertexWeights[v], pose, kBonePoseCount);
      EXPECT_LT(Distance(moved, expected), 0.05f) << "frame " << frame << " vertex " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArmTest,
                         testing::Values(ArmCase{"arm.gltf", true}, ArmCase{"arm.glb", true},
                                         ArmCase{"arm.vrm", true}, ArmCase{"arm.fbx", true},
                                         ArmCase{"arm.dae", false}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(SceneFileTest, PlacesEveryMeshByItsNodeAndDecodesTheEmbeddedTexture) {
  LoadedModel loaded = Read(kModels / "prop.glb");
  ASSERT_EQ(loaded.result, kLoadOk);
  const scene::CModel& model = loaded.model();
  const auto& materials = loaded.scene->m_materials;
  ASSERT_EQ(materials.size(), 2u);
  // Wood: the embedded PNG, decoded and named after the model, top-left texel red.
  const scene::CMaterial& wood = materials[0];
  EXPECT_EQ(wood.m_name, u"Wood");
  EXPECT_EQ(wood.m_texture, u"prop_0.png");
  ASSERT_TRUE(wood.m_pixels);
  EXPECT_EQ(wood.m_width, 2);
  EXPECT_EQ(wood.m_height, 2);
  ASSERT_EQ(wood.m_channels, 4);
  EXPECT_EQ((*wood.m_pixels)[0], 255);
  EXPECT_EQ((*wood.m_pixels)[1], 0);
  EXPECT_TRUE(wood.m_textureView);
  // An export has no image file to copy for it, and writes its pixels instead.
  test::TempDir exported;
  fs::create_directories(exported.path() / "models");
  EXPECT_FALSE(CopyTextureFile(wood, exported.path()));
  ASSERT_TRUE(WriteTexturePixels(wood, exported.path()));
  scene::CMaterial reread;
  reread.m_texture = u"prop_0.png";
  reread.m_textureFolder = platform::FromUtf8((exported.path() / "models").string());
  LoadTexture(reread, loaded.device.get());
  ASSERT_TRUE(reread.m_pixels);
  EXPECT_EQ(*reread.m_pixels, *wood.m_pixels);
  // Glass: base colour with its alpha, emissive strength, no texture.
  const scene::CMaterial& glass = materials[1];
  EXPECT_NEAR(glass.m_color.w, 0.5f, 1e-6f);
  EXPECT_NEAR(glass.m_color.z, 1.0f, 1e-6f);
  EXPECT_NEAR(glass.m_emissive, 0.6f, 1e-6f);
  EXPECT_TRUE(glass.m_texture.empty());

  // The board 1 m wide at x = -1 m; the pane scaled twice at x = +1 m.
  ASSERT_EQ(model.m_drawGroups.size(), 2u);
  for (const auto& group : model.m_drawGroups) {
    float low = 1e30f, high = -1e30f, top = -1e30f;
    for (const auto& v : group.vertices) {
      low = std::min(low, v.position[0]);
      high = std::max(high, v.position[0]);
      top = std::max(top, v.position[1]);
    }
    if (group.material == 0) {
      EXPECT_NEAR(low, -1.5f * kUnits, 0.01f);
      EXPECT_NEAR(high, -0.5f * kUnits, 0.01f);
      EXPECT_NEAR(top, 1.0f * kUnits, 0.01f);
    } else {
      EXPECT_NEAR(low, 0.0f, 0.01f);
      EXPECT_NEAR(high, 2.0f * kUnits, 0.01f);
      EXPECT_NEAR(top, 2.0f * kUnits, 0.01f);
    }
  }
  // The board faces +z in its file, towards the camera here: its normals point into it, along -z.
  for (const auto& v : model.m_drawGroups[0].vertices) EXPECT_NEAR(v.normal[2], -1.0f, 1e-6f);
  for (const auto& face : model.m_faces) EXPECT_NEAR(face.m_normal.z, -1.0f, 1e-6f);
  // Texture coordinates counted from the top: the board's top corners have v = 0.
  for (const auto& v : model.m_drawGroups[0].vertices) {
    EXPECT_NEAR(v.uv[1], v.position[1] > 1.0f ? 0.0f : 1.0f, 1e-6f);
  }
}

TEST(SceneFileTest, ObjQuadsStayQuadsWithFacetNormalsAndTheirMaterialLibrary) {
  LoadedModel loaded = Read(kModels / "crate.obj");
  ASSERT_EQ(loaded.result, kLoadOk);
  const scene::CModel& model = loaded.model();
  EXPECT_EQ(model.m_facet, 59.5f);  // no normals in the file: the modeller's smoothing angle
  ASSERT_EQ(model.m_faces.size(), 6u);
  const scene::Float3 centre{0, 0.5f * kUnits, 0};
  for (const auto& face : model.m_faces) {
    ASSERT_EQ(face.m_indices.size(), 4u);
    ASSERT_EQ(face.m_uvs.size(), 4u);
    // Faces meeting at right angles stay flat, and every face looks outwards: its normal points
    // into the crate.
    scene::Float3 middle{};
    for (const std::int32_t i : face.m_indices) {
      middle.x += model.m_vertices[i].x / 4;
      middle.y += model.m_vertices[i].y / 4;
      middle.z += model.m_vertices[i].z / 4;
    }
    const scene::Float3 out{middle.x - centre.x, middle.y - centre.y, middle.z - centre.z};
    EXPECT_LT(out.x * face.m_normal.x + out.y * face.m_normal.y + out.z * face.m_normal.z, 0.0f);
    for (const auto& corner : face.m_corners) {
      EXPECT_NEAR(corner.normal.x, face.m_normal.x, 1e-6f);
      EXPECT_NEAR(corner.normal.y, face.m_normal.y, 1e-6f);
      EXPECT_NEAR(corner.normal.z, face.m_normal.z, 1e-6f);
    }
  }
  // The material library's colour, emission and texture beside the model.
  const auto& materials = loaded.scene->m_materials;
  const auto crate = std::find_if(materials.begin(), materials.end(),
                                  [](const auto& m) { return m.m_name == u"Crate"; });
  ASSERT_NE(crate, materials.end());
  EXPECT_NEAR(crate->m_color.x, 0.8f, 1e-6f);
  EXPECT_NEAR(crate->m_color.y, 0.6f, 1e-6f);
  EXPECT_NEAR(crate->m_emissive, 0.25f, 1e-6f);
  EXPECT_EQ(crate->m_texture, u"crate.png");
  EXPECT_EQ(crate->m_width, 2);
  // Six quads make twelve triangles.
  ASSERT_EQ(model.m_drawGroups.size(), 1u);
  EXPECT_EQ(model.m_drawGroups[0].vertices.size(), 36u);
}

TEST(SceneFileTest, TexturesOutsideTheModelsFolderAreRefused) {
  test::TempDir dir;
  // An image the refused names would reach.
  std::ofstream(dir.path() / "outside.png") << "not read";
  fs::create_directories(dir.path() / "model");
  for (const char* name : {"escape.obj", "escape.mtl"}) {
    fs::copy_file(kModels / name, dir.path() / "model" / name);
  }
  // A name inside the folder that is a link to a file outside it.
  fs::create_symlink(kModels / "crate.png", dir.path() / "model" / "linked.png");
  {
    std::ofstream mtl(dir.path() / "model" / "escape.mtl", std::ios::app);
    mtl << "newmtl Linked\nKd 1 1 1\nmap_Kd linked.png\n";
    std::ofstream obj(dir.path() / "model" / "escape.obj", std::ios::app);
    obj << "usemtl Linked\nf 1 2 3\n";
  }
  test::MessageCatcher messages;
  LoadedModel loaded = Read(dir.path() / "model" / "escape.obj");
  ASSERT_EQ(loaded.result, kLoadOk);
  for (const auto& material : loaded.scene->m_materials) {
    EXPECT_TRUE(material.m_texture.empty()) << platform::ToUtf8(material.m_name);
    EXPECT_FALSE(material.m_pixels);
  }
  ASSERT_EQ(messages.messages.size(), 3u);
  EXPECT_EQ(messages.messages[0], u"../outside.pngの読み込みに失敗しました。");
  EXPECT_EQ(messages.messages[1], u"/tmp/outside.pngの読み込みに失敗しました。");
  EXPECT_EQ(messages.messages[2], u"linked.pngの読み込みに失敗しました。");
}

TEST(SceneFileTest, BuffersOutsideTheModelsFolderAreNotOpened) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "model");
  fs::copy_file(kModels / "arm.bin", dir.path() / "arm.bin");
  std::ifstream in(kModels / "arm.gltf");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t at = text.find("\"arm.bin\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 9, "\"../arm.bin\"");
  std::ofstream(dir.path() / "model" / "arm.gltf") << text;

  std::string reason;
  LoadedModel loaded = Read(dir.path() / "model" / "arm.gltf", &reason);
  EXPECT_EQ(loaded.result, kLoadSceneUnreadable);
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(loaded.scene->m_materials.empty());
  EXPECT_TRUE(loaded.model().m_vertices.empty());
}

TEST(SceneFileTest, AFileAssimpCannotReadFailsWithItsReasonAndAddsNothing) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": ["},
                        Case{"noise.glb", std::string("glTF\x02\0\0\0\xff\xff\xff\x7f", 12)},
                        Case{"empty.fbx", ""}, Case{"text.pmx", "PMX but not really"}}) {
    const fs::path file = dir.Write(c.name, c.bytes);
    LoadedModel loaded = test::NewScene();
    loaded.scene->m_materials.emplace_back();  // a material of an earlier model
    const ModelReadResult result =
        ReadModel(*loaded.scene, platform::FromUtf8(file.string()), loaded.model());
    EXPECT_EQ(result.status, ModelReadStatus::Unreadable) << c.name;
    EXPECT_EQ(result.code, kLoadSceneUnreadable) << c.name;
    EXPECT_FALSE(result.reason.empty()) << c.name;
    EXPECT_EQ(loaded.scene->m_materials.size(), 1u) << c.name;
    EXPECT_TRUE(loaded.model().m_faces.empty()) << c.name;
  }
  EXPECT_EQ(ReadSceneFile(*test::NewScene().scene, u"/nowhere/at/all.glb",
                          test::NewScene().model()),
            kLoadCannotOpen);
}

// glTF lets a skin leave out its inverse bind matrices; Assimp crashes on such a skin, so it is
// refused before Assimp reads the file, in text and binary glTF alike.
TEST(SceneFileTest, ASkinWithoutInverseBindMatricesIsRefusedBeforeAssimpReadsIt) {
  for (const char* name : {"arm.gltf", "arm.glb"}) {
    std::ifstream in(kModels / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = bytes.find("\"inverseBindMatrices\"");
    ASSERT_NE(at, std::string::npos) << name;
    bytes.replace(at, 21, "\"inverseBindMatrixes\"");  // same length: the GLB chunks still fit
    test::TempDir dir;
    fs::copy_file(kModels / "arm.bin", dir.path() / "arm.bin");
    std::string reason;
    LoadedModel loaded = Read(dir.Write(name, bytes), &reason);
    EXPECT_EQ(loaded.result, kLoadSceneUnreadable) << name;
    EXPECT_EQ(reason, "glTF: a skin without inverse bind matrices, which Assimp cannot read");
  }
}

TEST(SceneFileTest, LimitsRefuseAModelBeforeItIsMade) {
  struct Case {
    SceneFileLimits limits;
    const char* what;
  };
  SceneFileLimits vertices, bones, frames, matrices;
  vertices.vertices = 19;        // the arm has 20
  bones.bones = 1;               // ... 2 bones
  frames.framesPerAnimation = 30;  // ... 31 frames
  matrices.animationMatrices = 61;  // ... 2 × 31
  for (const Case& c :
       {Case{vertices, "vertices 20 passes the limit of 19"},
        Case{bones, "bones 2 passes the limit of 1"},
        Case{frames, "animation frames 31 pass the limit of 30 in one animation"},
        Case{matrices,
             "bone matrices (bones × frames over all animations) 62 passes the limit of 61"}}) {
    std::string reason;
    LoadedModel loaded = Read(kModels / "arm.glb", &reason, c.limits);
    EXPECT_EQ(loaded.result, kLoadTooLarge) << c.what;
    EXPECT_EQ(reason, c.what);
    EXPECT_TRUE(loaded.scene->m_materials.empty());
    EXPECT_TRUE(loaded.model().m_vertices.empty());
  }
}

TEST(SceneFileTest, ABalloonMaterialMakesABalloonInAnyFormat) {
  LoadedModel loaded = Read(kModels / "balloon.gltf");
  ASSERT_EQ(loaded.result, kLoadOk);
  ASSERT_EQ(loaded.scene->m_materials.size(), 1u);
  const scene::CMaterial& material = loaded.scene->m_materials[0];
  EXPECT_EQ(material.m_name, scene::kBalloonMaterial);
  EXPECT_EQ(material.m_toonColor, (scene::Float3{0.8f, 0.8f, 0.8f}));
}

TEST(SceneFileTest, AChainOfSixtyBonesIsDrawnThroughPalettesOfAtMost36) {
  LoadedModel loaded = Read(kModels / "chain.glb");
  ASSERT_EQ(loaded.result, kLoadOk);
  scene::CModel& model = loaded.model();
  const std::size_t a = AnimationNamed(model, u"Bend");
  ASSERT_LT(a, model.m_animations.size());
  ASSERT_EQ(model.m_animations[a].size(), 60u);  // the stored model keeps every bone
  float highest = -1;
  for (const auto& b : model.m_vertexBones) highest = std::max(highest, b.x);
  EXPECT_EQ(highest, 59.0f);

  ASSERT_GE(model.m_drawGroups.size(), 2u);
  model.m_currentAnimation = static_cast<std::int32_t>(a);
  model.m_animationFrame = 30;
  // The reference: every vertex skinned with the model's own bones.
  std::vector<scene::Float4x4> all(60);
  for (std::size_t b = 0; b < 60; ++b) all[b] = model.m_animations[a][b][30];
  std::vector<scene::Float3> expected;
  for (const auto& face : model.m_faces) {
    for (const std::size_t k : {0, 1, 2}) {
      const std::int32_t v = face.m_indices[k];
      expected.push_back(Skin(model.m_vertices[v], model.m_vertexBones[v],
                              model.m_vertexWeights[v], all.data(), 60));
    }
  }
  // What the renderer draws: each group with the pose of its palette.
  std::vector<scene::Float3> drawn;
  for (const auto& group : model.m_drawGroups) {
    ASSERT_FALSE(group.palette.empty());
    EXPECT_LE(group.palette.size(), 36u);
    scene::Float4x4 pose[kBonePoseCount];
    GetBonePose(model, group.palette, pose);
    for (const auto& v : group.vertices) {
      drawn.push_back(Skin({v.position[0], v.position[1], v.position[2]},
                           {v.bones[0], v.bones[1], v.bones[2], v.bones[3]},
                           {v.weights[0], v.weights[1], v.weights[2], v.weights[3]}, pose,
                           kBonePoseCount));
    }
  }
  ASSERT_EQ(drawn.size(), expected.size());
  // Faces keep their order within their material, so the two lists pair up.
  float worst = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) worst = std::max(worst, Distance(drawn[i], expected[i]));
  EXPECT_LT(worst, 1e-3f);
  // The chain does bend: its top has moved well away from where it stood.
  float moved = 0;
  std::size_t i = 0;
  for (const auto& face : model.m_faces) {
    for (const std::size_t k : {0, 1, 2}) {
      moved = std::max(moved, Distance(expected[i++], model.m_vertices[face.m_indices[k]]));
    }
  }
  EXPECT_GT(moved, 1.0f * kUnits);
}

TEST(SceneFileTest, APmxCharacterKeepsItsMaterialsTextureAndSkeletonAtCharacterSize) {
  LoadedModel loaded = Read(kModels / "doll.pmx");
  ASSERT_EQ(loaded.result, kLoadOk);
  const scene::CModel& model = loaded.model();
  // 20 MMD units of 8 cm: 1.6 m.
  EXPECT_NEAR(Height(model), 1.6f * kUnits, 0.01f);
  const auto& materials = loaded.scene->m_materials;
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_NEAR(materials[0].m_color.z, 0.9f, 1e-6f);
  EXPECT_EQ(materials[1].m_texture, u"face.png");
  EXPECT_EQ(materials[1].m_width, 2);
  // The skeleton: the lower half on the first bone, the upper on the second.
  for (std::size_t v = 0; v < model.m_vertices.size(); ++v) {
    const float bone = model.m_vertexBones[v].x;
    EXPECT_EQ(bone, model.m_vertices[v].y < 0.5f * kUnits ? 0.0f : 1.0f) << v;
    EXPECT_EQ(model.m_vertexWeights[v].x, 1.0f);
  }
  // The face looks at the camera (its normal into the head, away from the camera), and every front
  // looks outwards, as in every other format.
  for (const auto& face : model.m_faces) {
    if (face.m_material == model.m_firstMaterial + 1) {
      EXPECT_LT(face.m_normal.z, -0.99f);
    }
    const scene::Float3 p = model.m_vertices[face.m_indices[0]];
    const scene::Float3 q = model.m_vertices[face.m_indices[1]];
    const float x = (p.x + q.x) / 2, z = (p.z + q.z) / 2;
    EXPECT_LT(x * face.m_normal.x + z * face.m_normal.z, 0.0f);
  }
}

// Assimp's PMX reader follows the file's counts and indices without looking; the walk before it
// refuses each of these one-number changes to the doll, which would make it read outside its
// lists, and the file is never handed over.
TEST(SceneFileTest, APmxFileWhoseCountsOrIndicesLieIsRefusedBeforeAssimpReadsIt) {
  std::ifstream in(kModels / "doll.pmx", std::ios::binary);
  const std::string doll((std::istreambuf_iterator<char>(in)), {});
  struct Case {
    std::size_t offset;    // of an int32 in the doll's layout
    std::int32_t was, now;
    const char* why;
  };
  // Header 17 bytes and four names (49); 20 vertices of 41 bytes; 96 indices; one texture name;
  // two materials of 108 bytes; then the bones.
  for (const Case& c : {Case{1285, 2, 8, "PMX: a count runs past the end of the file"},
                        Case{877, 1, 20, "PMX: a face names a vertex that is not there"},
                        Case{86, 0, 2, "PMX: a vertex names a bone that is not there"},
                        Case{1378, -1, 1, "PMX: a material names a texture that is not there"},
                        Case{1393, 72, 100, "PMX: the materials claim more faces than there are"},
                        Case{1545, -1, 1, "PMX: a bone is its own ancestor"},
                        Case{49, 20, 0x7fffffff, "PMX: a count runs past the end of the file"}}) {
    std::string bytes = doll;
    std::int32_t was = 0;
    std::memcpy(&was, bytes.data() + c.offset, 4);
    ASSERT_EQ(was, c.was) << c.why;
    std::memcpy(bytes.data() + c.offset, &c.now, 4);
    test::TempDir dir;
    std::string reason;
    LoadedModel loaded = Read(dir.Write("doll.pmx", bytes), &reason);
    EXPECT_EQ(loaded.result, kLoadSceneUnreadable) << c.why;
    EXPECT_EQ(reason, c.why);
  }
  // Cut short anywhere: refused, never read past the end.
  for (const std::size_t size : {std::size_t{3}, std::size_t{60}, doll.size() / 2, doll.size() - 1}) {
    test::TempDir dir;
    std::string reason;
    EXPECT_EQ(Read(dir.Write("doll.pmx", doll.substr(0, size)), &reason).result,
              kLoadSceneUnreadable)
        << size;
    EXPECT_TRUE(reason.starts_with("PMX: ")) << reason;
  }
}

TEST(SceneFileTest, CompanionsAreTheFilesAModelNeedsBesideIt) {
  EXPECT_EQ(SceneFileCompanions(kModels / "arm.gltf"), std::vector<std::string>{"arm.bin"});
  EXPECT_EQ(SceneFileCompanions(kModels / "crate.obj"),
            (std::vector<std::string>{"crate.mtl", "crate.png"}));
  EXPECT_TRUE(SceneFileCompanions(kModels / "prop.glb").empty());  // all inside it
  EXPECT_EQ(SceneFileCompanions(kModels / "escape.obj"), std::vector<std::string>{"escape.mtl"});
}

TEST(SceneFileTest, ModelFileNamesByExtension) {
  for (const char* name : {"a.mqo", "a.MRBA", "a.gltf", "a.GLB", "a.vrm", "a.fbx", "a.obj",
                           "a.dae", "a.Pmx"}) {
    EXPECT_TRUE(IsModelFileName(name)) << name;
  }
  for (const char* name : {"a.png", "a.mqo.txt", "gltf", "a.blend", "a.3ds", "a."}) {
    EXPECT_FALSE(IsModelFileName(name)) << name;
  }
  EXPECT_TRUE(IsSceneFileName("a.vrm"));
  EXPECT_FALSE(IsSceneFileName("a.mqo"));
}

}  // namespace
}  // namespace importer
