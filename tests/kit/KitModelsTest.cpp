// The kit's model files as the editor's import reads them: each reads whole, its title gives the
// row the role it is named for, and it carries what that role needs (the balloon material, the
// fade materials, bones and two animations for the figures); solids stand on y = 0 and flat
// pictures lie in the overlay square.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "scene/RowRoles.h"
#include "tests/import/TestSupport.h"
#include "tests/kit/KitFiles.h"

namespace {

using importer::test::LoadedModel;
using kittest::KitFile;
using kittest::Role;

// The corners start inverted at ±1e30 so the first vertex sets both; a model without vertices
// keeps these values.
struct Bounds {
  scene::Float3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
};

Bounds BoundsOf(const scene::CModel& model) {
  Bounds b;
  for (const auto& v : model.m_vertices) {
    b.low = {std::min(b.low.x, v.x), std::min(b.low.y, v.y), std::min(b.low.z, v.z)};
    b.high = {std::max(b.high.x, v.x), std::max(b.high.y, v.y), std::max(b.high.z, v.z)};
  }
  return b;
}

// The index of the scene material of that name among the model's materials, or -1.
int MaterialNamed(const LoadedModel& loaded, const std::u16string& name) {
  const auto& materials = loaded.scene->m_materials;
  // The search starts at the last model's first material, so a material of the same name in an
  // earlier model is not found.
  for (std::size_t m = static_cast<std::size_t>(loaded.scene->m_models.back().m_firstMaterial);
       m < materials.size(); ++m) {
    if (materials[m].m_name == name) return static_cast<int>(m);
  }
  return -1;
}

// Runs once per entry of kKitFiles; SetUp reads the file anew for each test and keeps the messages
// shown during that read.
class KitModelTest : public ::testing::TestWithParam<KitFile> {
 protected:
  void SetUp() override {
    const std::filesystem::path file = kittest::KitPath(GetParam().name);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    importer::test::MessageCatcher messages;
    loaded_ = importer::test::ReadFile(file);
    // The catcher lives only for the read, so its messages are copied out before it clears the
    // handler.
    messages_ = messages.messages;
  }

  scene::CModel& model() { return loaded_.model(); }

  LoadedModel loaded_;
  std::vector<std::u16string> messages_;
};

TEST_P(KitModelTest, ReadsWholeWithEveryTexture) {
  EXPECT_EQ(loaded_.result, 0);
  // The streamed message is evaluated only when the expectation fails, which is when the vector
  // has a front element.
  EXPECT_TRUE(messages_.empty()) << platform::ToUtf8(messages_.front());
  ASSERT_FALSE(model().m_faces.empty());
  EXPECT_FALSE(model().m_drawGroups.empty());
  // Each face's material must lie in this model's range, from m_firstMaterial up to the scene's
  // material count.
  const auto materialCount = static_cast<std::int32_t>(loaded_.scene->m_materials.size());
  for (const scene::CFace& face : model().m_faces) {
    EXPECT_GE(face.m_material, model().m_firstMaterial);
    EXPECT_LT(face.m_material, materialCount);
    for (const auto index : face.m_indices) {
      EXPECT_LT(static_cast<std::size_t>(index), model().m_vertices.size());
    }
  }
  // A texture that was not found or not decoded leaves its material without a texture name.
  const std::set<std::string> textures{"sky.png", "grass.png", "crate.png", "back.png"};
  for (std::size_t m = static_cast<std::size_t>(model().m_firstMaterial);
       m < loaded_.scene->m_materials.size(); ++m) {
    const scene::CMaterial& material = loaded_.scene->m_materials[m];
    // Empty names are skipped because a failed texture clears its name; such failures are already
    // caught by the empty-messages check above.
    if (material.m_texture.empty()) continue;
    EXPECT_TRUE(textures.count(platform::ToUtf8(material.m_texture)))
        << platform::ToUtf8(material.m_texture);
    EXPECT_GT(material.m_width, 0);
    EXPECT_TRUE(material.m_pixels);
  }
}

TEST_P(KitModelTest, TitleGivesTheRowItsRole) {
  const std::u16string row = kittest::Title(GetParam().name);
  EXPECT_EQ(model().m_name, row);
  const bool balloon = scene::IsBalloonRow(row);
  switch (GetParam().role) {
    case Role::Balloon:
      EXPECT_TRUE(balloon);
      // A balloon row also counts as an ordinary row.
      EXPECT_TRUE(scene::IsOrdinaryRow(row));
      break;
    case Role::Background:
      EXPECT_TRUE(scene::IsBackgroundRow(row));
      break;
    case Role::Fade:
      EXPECT_TRUE(scene::IsOverlayRow(row));
      EXPECT_TRUE(scene::IsFadeInRow(row) || scene::IsFadeOutRow(row));
      break;
    case Role::BackButton:
      EXPECT_TRUE(scene::IsOverlayRow(row));
      EXPECT_TRUE(scene::IsBackButtonRow(row));
      break;
    case Role::Floor:
    case Role::Prop:
    case Role::Figure:
      EXPECT_TRUE(scene::IsOrdinaryRow(row));
      EXPECT_FALSE(balloon);
      break;
  }
}

TEST_P(KitModelTest, StandsOnTheFloorOrLiesInTheOverlaySquare) {
  const Bounds b = BoundsOf(model());
  switch (GetParam().role) {
    case Role::Background:
    case Role::Fade:
    case Role::BackButton:
      // The overlay square spans -50 to 50 in x and y, with z exactly 0.
      EXPECT_GE(b.low.x, -50.0f);
      EXPECT_GE(b.low.y, -50.0f);
      EXPECT_LE(b.high.x, 50.0f);
      EXPECT_LE(b.high.y, 50.0f);
      EXPECT_EQ(b.low.z, 0.0f);
      EXPECT_EQ(b.high.z, 0.0f);
      // A back button may be smaller than the square, but the other overlays must reach its left
      // and top edges.
      if (GetParam().role != Role::BackButton) {
        // The whole square is covered.
        EXPECT_EQ(b.low.x, -50.0f);
        EXPECT_EQ(b.high.y, 50.0f);
      }
      break;
    case Role::Balloon:
      // Centred on its origin, facing the camera, about as large as the demo's balloons.
      EXPECT_NEAR((b.low.x + b.high.x) / 2, 0.0f, 40.0f);
      EXPECT_GT(b.high.x - b.low.x, 380.0f);
      EXPECT_LT(b.high.x - b.low.x, 600.0f);
      EXPECT_LE(b.high.z - b.low.z, 2.0f);
      break;
    case Role::Floor:
      // The floor's top is exactly y = 0, and it spans at least 1000 units in x and in z.
      EXPECT_EQ(b.high.y, 0.0f);
      EXPECT_GE(b.high.x - b.low.x, 1000.0f);
      EXPECT_GE(b.high.z - b.low.z, 1000.0f);
      break;
    case Role::Prop:
      // Props stand with their base at y = 0 and a height between 40 and 450.
      EXPECT_EQ(b.low.y, 0.0f);
      EXPECT_GT(b.high.y, 40.0f);
      EXPECT_LT(b.high.y, 450.0f);
      break;
    case Role::Figure:
      // As tall as the demo's figures, facing +z.
      EXPECT_EQ(b.low.y, 0.0f);
      EXPECT_GT(b.high.y, 180.0f);
      EXPECT_LT(b.high.y, 260.0f);
      break;
  }
}

TEST_P(KitModelTest, BalloonsShowTheirWordsOverTheWholeTextWidth) {
  const int words = MaterialNamed(loaded_, std::u16string(scene::kBalloonMaterial));
  // Files that are not balloons must not contain the balloon material at all.
  if (GetParam().role != Role::Balloon) {
    EXPECT_EQ(words, -1);
    return;
  }
  ASSERT_GE(words, 0);
  // low starts at 1 and high at 0 so that the first uv sets both; if no face uses the material,
  // the checks below fail.
  float low = 1, high = 0;
  int faces = 0;
  for (const scene::CFace& face : model().m_faces) {
    if (face.m_material != words) continue;
    ++faces;
    ASSERT_EQ(face.m_uvs.size(), face.m_indices.size());
    for (const auto& uv : face.m_uvs) {
      EXPECT_GE(uv.u, 0.0f);
      EXPECT_LE(uv.u, 1.0f);
      EXPECT_GE(uv.v, 0.0f);
      EXPECT_LE(uv.v, 1.0f);
      low = std::min(low, uv.u);
      high = std::max(high, uv.u);
    }
  }
  EXPECT_GT(faces, 8);
  // 20 characters of the 48-pixel font make a line of 960 of the texture's 1024 pixels.
  EXPECT_LE(low, 0.03f);
  EXPECT_GE(high, 0.97f);
}

TEST_P(KitModelTest, FadePlanesUseTheFadeMaterials) {
  const std::u16string row = kittest::Title(GetParam().name);
  // Each fade material must appear only in its own file: FadeIn has only the fade-in material,
  // FadeOut only the fade-out one, and every other file has neither.
  EXPECT_EQ(MaterialNamed(loaded_, u"VururFadeInMaterial") >= 0, row == u"FadeIn");
  EXPECT_EQ(MaterialNamed(loaded_, u"VururFadeOutMaterial") >= 0, row == u"FadeOut");
}

TEST_P(KitModelTest, FiguresCarryIdleAndWaveForEveryBone) {
  if (GetParam().role != Role::Figure) {
    // Files that are not figures carry no animations.
    EXPECT_TRUE(model().m_animations.empty());
    return;
  }
  ASSERT_EQ(model().m_animationNames, (std::vector<std::u16string>{u"Idle", u"Wave"}));
  ASSERT_EQ(model().m_animations.size(), 2u);
  // Every vertex follows one bone whole.
  float lastBone = 0;
  for (std::size_t v = 0; v < model().m_vertices.size(); ++v) {
    EXPECT_GE(model().m_vertexBones[v].x, 0.0f) << "vertex " << v;
    EXPECT_EQ(model().m_vertexWeights[v].x, 1.0f) << "vertex " << v;
    lastBone = std::max(lastBone, model().m_vertexBones[v].x);
  }
  for (const scene::BoneAnimation& animation : model().m_animations) {
    // Each animation holds one track per bone, so it must cover every bone that any vertex uses.
    ASSERT_EQ(animation.size(), static_cast<std::size_t>(lastBone) + 1);
    const std::size_t frames = animation[0].size();
    EXPECT_GE(frames, 12u);
    bool moves = false;
    for (const auto& bone : animation) {
      ASSERT_EQ(bone.size(), frames);
      // This passes as soon as any frame of any bone differs from that bone's first frame, so an
      // animation that stays still fails.
      for (const auto& frame : bone) moves = moves || !(frame == bone[0]);
    }
    EXPECT_TRUE(moves);
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, KitModelTest, ::testing::ValuesIn(kittest::kKitFiles),
                         [](const ::testing::TestParamInfo<KitFile>& info) {
                           // Turns a file name such as Kuma.mrba into the suffix Kuma, since gtest
                           // names allow only letters, digits and underscores.
                           return std::filesystem::path(info.param.name).stem().string();
                         });

TEST(KitFolder, HoldsOnlyTheModelsAndTheirTextures) {
  // Expects the four textures plus every kit file, so any extra or missing entry fails the
  // equality.
  std::set<std::string> expected{"sky.png", "grass.png", "crate.png", "back.png"};
  for (const KitFile& file : kittest::kKitFiles) expected.insert(file.name);
  std::set<std::string> found;
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kittest::KitFolder())) {
    found.insert(entry.path().filename().string());
    // Sums every entry's size so the kit stays under 400 KiB.
    bytes += entry.file_size();
  }
  EXPECT_EQ(found, expected);
  EXPECT_LT(bytes, 400u * 1024u);
}

TEST(KitFolder, IsCopiedBesideThePrograms) {
  // Compares only existence and size, against the source copies under VARIRER_SOURCE_DIR.
  const std::filesystem::path copied = std::filesystem::path(VARIRER_BIN_DIR) / "kit";
  for (const KitFile& file : kittest::kKitFiles) {
    const auto source = kittest::KitPath(file.name);
    ASSERT_TRUE(std::filesystem::exists(copied / file.name)) << copied / file.name;
    EXPECT_EQ(std::filesystem::file_size(copied / file.name), std::filesystem::file_size(source))
        << file.name;
  }
}

}  // namespace
