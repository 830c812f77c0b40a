// The 3D view's gestures: the story camera walked, raised, turned and scaled with the camera row
// selected; the free camera panned, turned and zoomed otherwise; handle drags with one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "editor/UndoHistory.h"
#include "editor/ViewGestures.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

struct CountingPorts : editor::ViewPorts {
  int modified = 0, selectionChanged = 0, valuesShown = 0;
  void SetModified() override { ++modified; }
  void SelectionChanged() override { ++selectionChanged; }
  void ShowSelectedValues() override { ++valuesShown; }
};

scene::CModel Quad(float half, std::int32_t material) {
  scene::CModel model;
  model.m_vertices = {{-half, half, 0}, {half, half, 0}, {half, -half, 0}, {-half, -half, 0}};
  scene::CFace face;
  face.m_material = material;
  face.m_indices = {0, 1, 2, 3};
  face.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  model.m_faces.push_back(face);
  return model;
}

// A 200 x 150 view through a camera row at (0, 0, -1000), and a model row "A" at the origin whose
// quad (half-size 50) fills the view's centre. The translate manipulator is a quad of handle 0.
class ViewGestures : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* name : {u"Camera", u"A"}) {
      scene_.m_models.push_back(Quad(50, 0));
      scene::CTimeLine row;
      row.m_name = name;
      row.m_cells.push_back(scene::CTimeLineData::Key());
      rows_.push_back(row);
    }
    scene_.m_models[0].m_visible = false;  // the camera model is not picked
    rows_[0].m_cells[0].m_motion.m_position = {0, 0, -1000};
    scene_.m_viewport = {0, 0, 200, 150, 0, 1};
    scene_.m_view = engine::GetCameraViewMatrix(rows_[0], 0);
    scene_.m_projection =
        engine::MatrixPerspectiveFovRH(engine::ToRadians(30), 200.0f / 150.0f, 1, 100000);
    scene_.m_translateModel = Quad(50, 0);
    scene_.m_transformMode = 0;
    scene_.m_axisEnabled = {true, true, true};
    scene_.m_viewCamera.m_scale = {1.25f, 1.25f, 1.25f};  // the handle at its model size
    scene_.m_selectedRow = 1;
  }

  const scene::CMotion& CameraCell() const { return rows_[0].m_cells[0].m_motion; }

  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
  CountingPorts ports_;
  editor::CViewGestures view_{scene_, rows_, ports_};
};

TEST_F(ViewGestures, AHandleDragIsOneUndoStep) {
  view_.LButtonDown(100, 75);
  EXPECT_EQ(scene_.m_dragAxis, 0);
  view_.MouseMove(110, 75, editor::kMoveNone);
  view_.MouseMove(115, 70, editor::kMoveNone);
  EXPECT_TRUE(view_.LButtonUp());
  EXPECT_FALSE(view_.LButtonUp());
  EXPECT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 2.0f * 10 + 2.0f * 10);
  EXPECT_EQ(scene_.m_undoPositions.size(), 1u);
  EXPECT_EQ(ports_.valuesShown, 2);
  EXPECT_EQ(ports_.modified, 2);
  editor::Undo(scene_, rows_);
  EXPECT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 0.0f);
}

TEST_F(ViewGestures, APressThatHitsNoHandleDragsNothingAlongTheLastHandleUsed) {
  // A handle drag, then the selection is lost (a click below the last row, the last row removed,
  // or an undo to a state without one); a press on the model then selects it, and the drag that
  // follows must neither edit the cell without an undo step nor mark the story modified.
  view_.LButtonDown(100, 75);
  view_.MouseMove(110, 75, editor::kMoveNone);
  view_.LButtonUp();
  ASSERT_EQ(scene_.m_undoPositions.size(), 1u);
  ASSERT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 20.0f);
  const int modified = ports_.modified;

  scene_.m_selectedRow = -1;
  view_.LButtonDown(100, 75);
  EXPECT_EQ(scene_.m_selectedRow, 1);  // the model under the press
  EXPECT_EQ(scene_.m_dragAxis, -1);
  view_.MouseMove(130, 75, editor::kMoveNone);
  view_.LButtonUp();
  EXPECT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 20.0f);
  EXPECT_EQ(scene_.m_undoPositions.size(), 1u);
  EXPECT_EQ(ports_.modified, modified);

  // The next undo takes back the handle drag, not some edit made without a step.
  editor::Undo(scene_, rows_);
  EXPECT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 0.0f);

  // A new story has no handle held from the one before.
  scene_.m_dragAxis = 5;
  scene_.ResetScene();
  EXPECT_EQ(scene_.m_dragAxis, -1);
}

TEST_F(ViewGestures, AClickBesideTheHandlesSelectsTheModelUnderIt) {
  scene_.m_selectedRow = 0;  // camera row: the press records a step of its own
  scene_.m_translateModel.m_faces.clear();
  view_.LButtonDown(100, 75);
  view_.LButtonUp();
  EXPECT_EQ(scene_.m_selectedRow, 1);
  EXPECT_EQ(ports_.selectionChanged, 1);
  EXPECT_EQ(scene_.m_undoPositions.size(), 1u);
  view_.LButtonDown(5, 5);  // nothing there
  EXPECT_EQ(ports_.selectionChanged, 1);
  EXPECT_EQ(scene_.m_undoPositions.size(), 1u);
}

TEST_F(ViewGestures, ALeftDragWithControlPansEvenOverAHandle) {
  scene_.m_viewCamera.m_position = {0, 0, -300};
  view_.LButtonDown(100, 75);
  view_.MouseMove(110, 80, editor::kMoveControl);
  EXPECT_EQ(rows_[1].m_cells[0].m_motion.m_position.x, 0.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_position.x, 10.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_position.y, -5.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_position.z, -300.0f);
  // A pan that would bring the camera above z -100 stops it there.
  scene_.m_viewCamera.m_position.z = -50;
  view_.MouseMove(111, 80, editor::kMoveControl);
  EXPECT_EQ(scene_.m_viewCamera.m_position.z, -100.0f);
}

TEST_F(ViewGestures, TheFreeCameraTurnsAndZooms) {
  view_.RButtonDown(0, 0);
  view_.MouseMove(8, 4, editor::kMoveNone);
  EXPECT_EQ(scene_.m_viewCamera.m_rotation.x, 20.0f + 1.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_rotation.y, 315.0f + 2.0f);
  EXPECT_TRUE(scene_.m_undoPositions.empty());
  view_.LButtonDown(8, 4);
  scene_.m_viewCamera.m_scale = {1, 1, 1};
  view_.MouseMove(48, 4, editor::kMoveNone);  // both buttons: zoom by (dx - dy) / 200
  EXPECT_FLOAT_EQ(scene_.m_viewCamera.m_scale.x, 1.2f);
  view_.RButtonUp();
  view_.LButtonUp();

  // The wheel: one notch is 0.06, and nothing goes below 0.001.
  scene_.m_viewCamera.m_scale = {0.05f, 0.05f, 0.05f};
  view_.MouseWheel(-120);
  EXPECT_EQ(scene_.m_viewCamera.m_scale.x, 0.001f);
  EXPECT_EQ(scene_.m_viewCamera.m_scale.y, 0.001f);
  EXPECT_EQ(scene_.m_viewCamera.m_scale.z, 0.001f);
  view_.MouseWheel(120);
  EXPECT_FLOAT_EQ(scene_.m_viewCamera.m_scale.x, 0.061f);
  EXPECT_EQ(ports_.modified, 0);
}

TEST_F(ViewGestures, KeysWalkTheCameraRowOnEveryTick) {
  scene_.m_selectedRow = 0;
  EXPECT_FALSE(view_.InMotion());
  view_.KeyDown(editor::WalkKey::Left);
  EXPECT_TRUE(view_.InMotion()) << "a held key keeps the ticks going";
  view_.Tick();
  view_.Tick();
  EXPECT_FLOAT_EQ(CameraCell().m_position.x, 30.0f);
  view_.KeyDown(editor::WalkKey::Up);
  view_.Tick();
  EXPECT_FLOAT_EQ(CameraCell().m_position.x, 45.0f);
  EXPECT_FLOAT_EQ(CameraCell().m_position.z, -980.0f);
  view_.KeyUp(editor::WalkKey::Left);
  view_.KeyUp(editor::WalkKey::Up);
  view_.KeyDown(editor::WalkKey::Right);
  view_.KeyDown(editor::WalkKey::Down);
  view_.Tick();
  EXPECT_FLOAT_EQ(CameraCell().m_position.x, 30.0f);
  EXPECT_FLOAT_EQ(CameraCell().m_position.z, -1000.0f);
  EXPECT_GT(ports_.modified, 0);

  // Not with another row selected, nor with the camera row locked: nothing moves then.
  const auto before = CameraCell();
  scene_.m_selectedRow = 1;
  EXPECT_FALSE(view_.InMotion());
  view_.Tick();
  scene_.m_selectedRow = 0;
  rows_[0].m_lock = true;
  EXPECT_FALSE(view_.InMotion());
  view_.Tick();
  EXPECT_EQ(CameraCell(), before);
}

TEST_F(ViewGestures, AnAnimationKeepsTheTicksGoingWhileItMoves) {
  auto& model = scene_.m_models[1];
  const auto identity = scene::Float4x4::Identity();
  model.m_animations = {{{identity, identity, identity}}};
  model.m_currentAnimation = 0;
  EXPECT_TRUE(view_.InMotion());
  view_.AdvanceAnimations();
  view_.AdvanceAnimations();
  EXPECT_FALSE(view_.InMotion()) << "a played animation rests on its last frame";
  model.m_loop = true;
  EXPECT_TRUE(view_.InMotion()) << "a looping one never rests";
}

TEST_F(ViewGestures, TheCameraRowFollowsTheMouse) {
  scene_.m_selectedRow = 0;
  scene_.m_translateModel.m_faces.clear();
  // A move with no button marks the document modified.
  view_.MouseMove(10, 10, editor::kMoveNone);
  EXPECT_EQ(ports_.modified, 1);

  view_.RButtonDown(10, 10);
  EXPECT_EQ(scene_.m_undoPositions.size(), 1u);
  view_.MouseMove(30, 20, editor::kMoveNone);  // turn by dy / 10 and dx / 10
  EXPECT_FLOAT_EQ(CameraCell().m_rotation.x, 1.0f);
  EXPECT_FLOAT_EQ(CameraCell().m_rotation.y, 2.0f);
  view_.RButtonUp();
  view_.MButtonDown(30, 20);
  view_.MouseMove(40, 15, editor::kMoveNone);  // raise by dx - dy
  EXPECT_FLOAT_EQ(CameraCell().m_position.y, 15.0f);
  view_.MButtonUp();
  view_.LButtonDown(40, 15);
  view_.MouseMove(40, 5, editor::kMoveNone);  // walk forwards by dx - dy along its heading (2)
  const double heading = 2 * 0.017453292519943295;
  EXPECT_NEAR(CameraCell().m_position.z, -1000 + std::cos(heading) * 10, 1e-4);
  EXPECT_NEAR(CameraCell().m_position.x, -std::sin(heading) * 10, 1e-4);
  view_.LButtonUp();

  // The wheel scales the camera cell.
  view_.MouseWheel(120);
  EXPECT_FLOAT_EQ(CameraCell().m_scale.x, 1.06f);
  editor::Undo(scene_, rows_);
  editor::Undo(scene_, rows_);
  EXPECT_FLOAT_EQ(CameraCell().m_rotation.y, 0.0f);
}

// Every edit of the selected camera row's cell through the view shows the cell's new values in
// the coordinate pane at once; a move without a button changes no value and shows nothing (it
// would replace a value being typed).
TEST_F(ViewGestures, EveryCameraRowEditShowsTheNewValues) {
  scene_.m_selectedRow = 0;
  scene_.m_translateModel.m_faces.clear();
  // How often the values were shown by a gesture, and whether it changed the camera cell.
  const auto gesture = [this](const std::function<void()>& run) {
    view_.MouseMove(20, 20, editor::kMoveNone);  // the pointer where each gesture starts
    const scene::CMotion before = CameraCell();
    ports_.valuesShown = 0;
    run();
    return std::pair{ports_.valuesShown, CameraCell() != before};
  };
  using Press = void (editor::CViewGestures::*)(std::int32_t, std::int32_t);
  using Release = bool (editor::CViewGestures::*)();
  const struct {
    const char* name;  // left walks, middle raises, right turns
    Press press;
    Release release;
  } drags[] = {
      {"left", &editor::CViewGestures::LButtonDown, &editor::CViewGestures::LButtonUp},
      {"middle", &editor::CViewGestures::MButtonDown, &editor::CViewGestures::MButtonUp},
      {"right", &editor::CViewGestures::RButtonDown, &editor::CViewGestures::RButtonUp},
  };
  for (const auto& d : drags) {
    EXPECT_EQ(gesture([&] {
                (view_.*d.press)(20, 20);
                view_.MouseMove(30, 10, editor::kMoveNone);
                (view_.*d.release)();
              }),
              std::pair(1, true))
        << d.name;
  }
  EXPECT_EQ(gesture([&] { view_.MouseWheel(120); }), std::pair(1, true));
  EXPECT_EQ(gesture([&] {
              view_.KeyDown(editor::WalkKey::Up);
              view_.Tick();
              view_.KeyUp(editor::WalkKey::Up);
            }),
            std::pair(1, true));
  EXPECT_EQ(gesture([&] { view_.MouseMove(25, 25, editor::kMoveNone); }), std::pair(0, false));
}

}  // namespace
}  // namespace editortest
