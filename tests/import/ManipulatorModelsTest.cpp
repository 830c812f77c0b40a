/*
 * Checks the manipulator, axis and camera models kept in the source tree's DoNotTouch folder. Each
 * manipulator file read into one shared scene must add exactly four materials, named and colored
 * per handle, and four draw groups. The axis must be made only of two-index faces in three draw
 * groups, and the camera a named solid of at least six faces. LoadManipulatorModels must fail
 * without a message when the scene has no device, then either load all twelve materials or report
 * the first model that failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "platform/Paths.h"

namespace importer {
namespace {

// These files come from the source tree, while the last test looks in the test program's own
// folder.
const std::filesystem::path kModels = std::filesystem::path(VARIRER_SOURCE_DIR) / "DoNotTouch";

// Each manipulator holds four materials in handle order; a handle is every face of one material.
TEST(DoNotTouchModels, ManipulatorsHoldFourHandleMaterials) {
  struct Expected {
    const char* file;
    std::vector<std::u16string> names;
  };
  const std::vector<Expected> manipulators = {
      {"Translate.mrmqo", {u"x", u"y", u"z", u"free move"}},
      {"Rotate.mrmqo", {u"x", u"y", u"z", u"free rotation"}},
      {"Scale.mrmqo", {u"x", u"y", u"z", u"uniform"}},
  };
  // Read in the editor's order into one scene: the handles take scene materials 0 to 11.
  auto loaded = test::NewScene();
  // Scene index of this file's first material; it grows by 4 per file, so Translate starts at 0,
  // Rotate at 4 and Scale at 8.
  int first = 0;
  for (const auto& m : manipulators) {
    SCOPED_TRACE(m.file);
    loaded.scene->m_models.emplace_back();
    ASSERT_EQ(test::ReadInto(loaded, kModels / m.file), kLoadOk);
    const auto& model = loaded.model();
    EXPECT_EQ(model.m_firstMaterial, first);
    // A file with a fifth or a missing material fails here, before the face and name checks index
    // the materials.
    ASSERT_EQ(loaded.scene->m_materials.size(), static_cast<std::size_t>(first + 4));
    std::set<std::int32_t> used;
    for (const auto& face : model.m_faces) used.insert(face.m_material);
    EXPECT_EQ(used, (std::set<std::int32_t>{first, first + 1, first + 2, first + 3}));
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(loaded.scene->m_materials[first + k].m_name, m.names[k]);
    }
    // Red, green, blue and yellow handles.
    const auto color = [&](int k) { return loaded.scene->m_materials[first + k].m_color; };
    EXPECT_EQ(color(0), (scene::Float4{1, 0, 0, 1}));
    EXPECT_EQ(color(1), (scene::Float4{0, 1, 0, 1}));
    EXPECT_EQ(color(2), (scene::Float4{0, 0, 1, 1}));
    EXPECT_EQ(color(3), (scene::Float4{1, 1, 0, 1}));
    EXPECT_EQ(model.m_drawGroups.size(), 4u);
    first += 4;
  }
}

TEST(DoNotTouchModels, AxisIsLinesAndCameraIsASolid) {
  auto axis = test::ReadFile(kModels / "Axis.mrmqo");
  ASSERT_EQ(axis.result, kLoadOk);
  ASSERT_FALSE(axis.model().m_faces.empty());
  for (const auto& face : axis.model().m_faces) EXPECT_EQ(face.m_indices.size(), 2u);
  EXPECT_EQ(axis.model().m_drawGroups.size(), 3u);

  auto camera = test::ReadFile(kModels / "Camera.mrmqo");
  ASSERT_EQ(camera.result, kLoadOk);
  EXPECT_GE(camera.model().m_faces.size(), 6u);
  EXPECT_EQ(camera.model().m_name, u"Camera");
}

TEST(LoadManipulatorModels, NeedsADeviceAndReportsTheFirstMissingModel) {
  scene::DOrezErodoz3O scene;
  test::MessageCatcher catcher;
  // With no device set the load fails without showing anything, so the catcher must stay empty.
  EXPECT_FALSE(LoadManipulatorModels(scene));
  EXPECT_TRUE(catcher.messages.empty());

  scene.m_device = std::make_shared<gpu::HeadlessDevice>();
  // The branch depends on whether the models sit next to the test program, so either outcome is
  // checked.
  const bool installed = std::filesystem::exists(platform::ProgramFolder() / "DoNotTouch");
  if (installed) {
    EXPECT_TRUE(LoadManipulatorModels(scene));
    EXPECT_EQ(scene.m_materials.size(), 12u);
    EXPECT_FALSE(scene.m_axisModel.m_drawGroups.empty());
  } else {
    // The test program's folder has no DoNotTouch folder: the first model fails.
    EXPECT_FALSE(LoadManipulatorModels(scene));
    // Exactly one message is expected: loading stops at the first model that cannot be read.
    EXPECT_EQ(catcher.messages, (std::vector<std::u16string>{u"平行移動軸の読込に失敗しました"}));
  }
}

}  // namespace
}  // namespace importer
