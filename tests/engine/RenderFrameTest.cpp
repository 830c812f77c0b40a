// Frames drawn headless on the real OpenGL device, read back and compared by colour.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "engine/render/CRenderer.h"
#include "import/DrawLists.h"
#include "import/Normals.h"
#include "platform/Messages.h"
#include "tests/engine/EngineFixtures.h"

namespace {

using enginetest::AddCameraRow;
using enginetest::AddFlatMaterial;
using enginetest::AddModelRow;
using enginetest::ExpectedWindowPoint;
using enginetest::Near;
using enginetest::QuadModel;
using enginetest::Rgb;

constexpr Rgb kBack{0x1E, 0x41, 0x5A};  // the default back colour 0x5A411E
constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kGreen{30, 200, 40};
constexpr Rgb kBlue{40, 50, 230};

class RenderFrameTest : public enginetest::GlTest {};

TEST_F(RenderFrameTest, ClearsToTheBackColour) {
  MakeRenderer(engine::ProgramKind::Editor);
  scene_.m_backColor = 0x204080;  // red 0x80, green 0x40, blue 0x20
  Draw();
  EXPECT_TRUE(Near(Pixel(0, 0), {0x80, 0x40, 0x20}, 1));
  EXPECT_TRUE(Near(Pixel(199, 149), {0x80, 0x40, 0x20}, 1));
}

TEST_F(RenderFrameTest, KeyedModelIsDrawnWhereItsMatricesPutItAndUnkeyedIsNot) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kRed)), u"Left",
              {-100, 0, 0});
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kGreen)), u"Right",
              {100, 50, 0});
  // The third is keyed at frame 1 only.
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kBlue)), u"Later",
              {0, 0, 0});
  rows_[3].m_cells[0].m_kind = scene::kEmptyCell;
  rows_[3].m_cells.push_back(scene::CTimeLineData::Key());
  rows_[0].m_cells.push_back(rows_[0].m_cells[0]);  // the camera stays
  Draw();
  float x = 0, y = 0;
  ExpectedWindowPoint(-100, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kRed));
  ExpectedWindowPoint(100, 50, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kGreen));
  // The centre shows the unkeyed model nowhere (the world axis lines cross there, so look
  // beside it).
  EXPECT_TRUE(Near(Pixel(104, 71), kBack));

  scene_.m_frame = 1;
  Draw();
  EXPECT_TRUE(Near(Pixel(104, 71), kBlue));
  ExpectedWindowPoint(-100, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kBack));
}

TEST_F(RenderFrameTest, WorldMatrixRotatesAndScalesTheModel) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  // A quad offset to x = 30 in model space, turned 90 degrees about z and scaled 2: its centre
  // lands at (0, 60).
  AddModelRow(scene_, rows_, QuadModel(30, 0, 0, 10, AddFlatMaterial(scene_, kRed)), u"Turned");
  rows_[1].m_cells[0].m_motion.m_rotation = {0, 0, 90};
  rows_[1].m_cells[0].m_motion.m_scale = {2, 2, 2};
  Draw();
  float x = 0, y = 0;
  ExpectedWindowPoint(0, 60, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x) + 2, static_cast<int>(y)), kRed));
  ExpectedWindowPoint(60, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y) + 2), kBack));
}

TEST_F(RenderFrameTest, BackgroundFillsTheOverlaySquareByItsOwnCoordinates) {
  MakeRenderer(engine::ProgramKind::Editor, 200, 100);
  AddCameraRow(scene_, rows_);
  // The row's motion is ignored: the quad (-50..0, 0..50) is the upper left quarter of the
  // square, whatever the window's aspect.
  AddModelRow(scene_, rows_, QuadModel(-25, 25, 0, 25, AddFlatMaterial(scene_, kGreen)),
              u"MyBackground", {500, 500, 0});
  // An ordinary model in front of the camera is drawn over the background.
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 30, AddFlatMaterial(scene_, kRed)), u"Actor",
              {-200, 100, 0});
  Draw();
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  EXPECT_TRUE(Near(Pixel(90, 40), kGreen));
  EXPECT_TRUE(Near(Pixel(110, 10), kBack));
  EXPECT_TRUE(Near(Pixel(10, 60), kBack));
  float x = 0, y = 0;
  ExpectedWindowPoint(-200, 100, 200, 100, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kRed));
}

TEST_F(RenderFrameTest, EffectBackRowIsDrawnInTheOverlayPass) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 200, AddFlatMaterial(scene_, kRed)), u"Wall",
              {0, 0, 200});
  // In overlay coordinates: the right half of the square, drawn over the nearer wall.
  AddModelRow(scene_, rows_, QuadModel(25, 0, 0, 25, AddFlatMaterial(scene_, kBlue)),
              u"RainEffectBack", {0, 0, -5000});
  Draw();
  EXPECT_TRUE(Near(Pixel(150, 75), kBlue));
  EXPECT_TRUE(Near(Pixel(50, 75), kRed));
}

TEST_F(RenderFrameTest, CameraRowSelectionHidesCameraModelAndManipulator) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kRed)), u"A");
  Draw();
  EXPECT_FALSE(scene_.m_models[0].m_visible);
  EXPECT_FALSE(scene_.m_translateModel.m_visible);
  EXPECT_EQ(scene_.m_view, engine::MatrixTranslation(0, 0, -1000));
  scene_.m_selectedRow = 1;
  Draw();
  EXPECT_TRUE(scene_.m_models[0].m_visible);
  EXPECT_TRUE(scene_.m_translateModel.m_visible);
}

TEST_F(RenderFrameTest, FreeCameraOrbitsTheSelectedCellWhenGazing) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kRed)), u"A",
              {10, 0, 0});
  scene_.m_selectedRow = 1;
  Draw();
  // The target goes to the origin, the camera's own transform follows: (10, 0, 0) lands where
  // the free camera's matrix puts the origin, its position (0, -100, -1000).
  const scene::Float3 seen = engine::Vec3TransformCoord({10, 0, 0}, scene_.m_view);
  EXPECT_NEAR(seen.x, 0, 1e-3);
  EXPECT_NEAR(seen.y, -100, 1e-3);
  EXPECT_NEAR(seen.z, -1000, 1e-3);
  EXPECT_EQ(scene_.m_view, engine::EditorViewMatrix(scene_, rows_));
  scene_.m_cameraGaze = false;
  Draw();
  const scene::Float3 origin = engine::Vec3TransformCoord({0, 0, 0}, scene_.m_view);
  EXPECT_NEAR(origin.z, -1000, 1e-3);
  // The light shines along the view direction: the third column, negated and normalized.
  const auto& v = scene_.m_view;
  EXPECT_NEAR(scene_.m_lightDirection.x, -v(0, 2), 1e-5);
  EXPECT_NEAR(scene_.m_lightDirection.z, -v(2, 2), 1e-5);
}

TEST_F(RenderFrameTest, WithoutRowsTheViewIsKept) {
  MakeRenderer(engine::ProgramKind::Editor);
  scene_.m_view = engine::MatrixTranslation(1, 2, 3);
  Draw();
  EXPECT_EQ(scene_.m_view, engine::MatrixTranslation(1, 2, 3));
}

TEST_F(RenderFrameTest, ManipulatorIsDrawnOverTheSelectedUnlockedModel) {
  MakeRenderer(engine::ProgramKind::Editor);
  // The manipulator models come first, as after every scene reset, so they own materials 0-11.
  const std::string folder = std::string(VARIRER_SOURCE_DIR) + "/DoNotTouch/";
  for (auto [model, file] : {std::pair{&scene_.m_translateModel, "Translate.mrmqo"},
                             {&scene_.m_rotateModel, "Rotate.mrmqo"},
                             {&scene_.m_scaleModel, "Scale.mrmqo"},
                             {&scene_.m_axisModel, "Axis.mrmqo"}}) {
    ASSERT_TRUE(importer::ReadModel(scene_, platform::FromUtf8(folder + file), *model).ok());
  }
  AddCameraRow(scene_, rows_);
  // Off the world axes, seen by the free camera from its reset place (turned 20 and 315
  // degrees), so the handles spread apart.
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 150, AddFlatMaterial(scene_, kGreen)), u"A",
              {60, 40, 0});
  rows_[1].m_cells[0].m_motion.m_rotation = {0, 45, 0};
  scene_.m_selectedRow = 1;
  scene_.m_transformMode = 0;
  Draw();
  float x = 0, y = 0;
  ASSERT_TRUE(engine::ProjectToWindow(scene_, {60, 40, 0}, x, y));
  // The free-move handle sits on the model's position, over the model.
  EXPECT_FALSE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kGreen, 20));
  EXPECT_TRUE(engine::PickHandle(scene_, rows_, x, y));
  EXPECT_EQ(scene_.m_dragAxis, 3);
  // A locked row shows no manipulator.
  rows_[1].m_lock = true;
  Draw();
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y)), kGreen));
}

TEST_F(RenderFrameTest, BonePoseMovesSkinnedVertices) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  scene::CModel model = QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kRed));
  model.m_vertexBones.assign(4, {0, -1, -1, -1});
  model.m_vertexWeights.assign(4, {1, 0, 0, 0});
  // One animation, one bone, one frame: a move of 100 along x.
  model.m_animations = {{{engine::MatrixTranslation(100, 0, 0)}}};
  model.m_animationNames = {u"walk"};
  AddModelRow(scene_, rows_, std::move(model), u"Skinned");
  Draw();
  EXPECT_TRUE(Near(Pixel(104, 71), kRed));  // no current animation: at rest
  scene_.m_models[1].m_currentAnimation = 0;
  Draw();
  EXPECT_TRUE(Near(Pixel(104, 71), kBack));
  float x = 0, y = 0;
  ExpectedWindowPoint(100, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y) - 3), kRed));
}

TEST_F(RenderFrameTest, MaterialOutOfRangeSkipsOnlyThatGroup) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  scene::CModel model = QuadModel(-60, 0, 0, 20, AddFlatMaterial(scene_, kRed));
  scene::CModel other = QuadModel(60, 0, 0, 20, 0);
  model.m_vertices.insert(model.m_vertices.end(), other.m_vertices.begin(), other.m_vertices.end());
  auto face = other.m_faces[0];
  for (auto& i : face.m_indices) i += 4;
  face.m_material = 1;  // one past the last material
  model.m_faces.insert(model.m_faces.begin(), face);
  AddModelRow(scene_, rows_, std::move(model), u"Partly");
  std::u16string debug;
  Draw();
  float x = 0, y = 0;
  ExpectedWindowPoint(-60, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y) - 3), kRed));
  ExpectedWindowPoint(60, 0, 200, 150, x, y);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(y) - 3), kBack));
}

TEST_F(RenderFrameTest, PlayerFadeStepsUntilFinished) {
  MakeRenderer(engine::ProgramKind::Player);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_,
              QuadModel(0, 0, 0, 50, AddFlatMaterial(scene_, {0, 0, 0}, u"VururFadeOutMaterial")),
              u"FadeOut");
  scene_.m_fadeTime = 100;  // three steps at 30 a second: 1/3 each
  scene_.m_viewCamera.m_position = {0, 0, -1000};
  scene_.m_fadeLevel = 0;
  Draw();
  EXPECT_NEAR(scene_.m_fadeLevel, 1.0 / 3.0, 1e-5);
  EXPECT_FALSE(scene_.m_fadeFinished);
  // A third of black over the back colour.
  const Rgb p = Pixel(100, 75);
  EXPECT_TRUE(Near(p, {kBack.r * 2 / 3, kBack.g * 2 / 3, kBack.b * 2 / 3}, 3));
  Draw();
  EXPECT_NEAR(scene_.m_fadeLevel, 2.0 / 3.0, 1e-5);
  EXPECT_FALSE(scene_.m_fadeFinished);
  // The level reaches 1 on the third or (with rounding) the fourth step.
  int steps = 2;
  while (!scene_.m_fadeFinished && steps < 10) {
    Draw();
    ++steps;
  }
  EXPECT_GE(steps, 3);
  EXPECT_LE(steps, 4);
  EXPECT_EQ(scene_.m_fadeLevel, 1.0f);
  EXPECT_TRUE(scene_.m_fadeFinished);
  EXPECT_TRUE(Near(Pixel(100, 75), {0, 0, 0}, 1));
  EXPECT_EQ(renderer_->DrawModel(scene_.m_models[1], scene_.m_view, scene_.m_projection, -1), 2);
}

TEST_F(RenderFrameTest, PlayerDrawsVisibleModelsThroughThePlaybackCamera) {
  MakeRenderer(engine::ProgramKind::Player);
  AddCameraRow(scene_, rows_);
  AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 20, AddFlatMaterial(scene_, kGreen)), u"A",
              {100, 0, 0});
  // The playback camera, not the camera row, places the view: moved 100 to the left the model
  // appears in the middle.
  scene_.m_viewCamera.m_position = {-100, 0, -1000};
  scene_.m_viewCamera.m_rotation = {};
  Draw();
  EXPECT_TRUE(Near(Pixel(104, 71), kGreen));
  scene_.m_models[1].m_visible = false;
  Draw();
  EXPECT_TRUE(Near(Pixel(104, 71), kBack));
}

}  // namespace
