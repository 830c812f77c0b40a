// The timeline's mouse rules: keying cells with a press or a drag, the block of a right drag,
// the lock box under the different buttons, and the double-click dialogs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PaneScene.h"
#include "editor/UndoHistory.h"
#include "editor/timeline/TimeLineMouse.h"

using editor::timeline::MouseButton;
using editor::timeline::TimeLineGrid;
using editor::timeline::TimeLineMouse;
using editor::timeline::WordsValues;

namespace {

// Records what the rules asked of the world; the dialogs answer with what the test set.
struct RecordingPorts : editor::timeline::TimeLinePorts {
  std::vector<std::string> calls;
  std::optional<WordsValues> wordsAnswer;
  std::optional<std::u16string> scriptAnswer;
  std::optional<WordsValues> wordsShown;
  std::optional<std::u16string> scriptShown;

  void RepaintGrid() override { calls.push_back("repaint"); }
  void ScrollBarsMoved() override { calls.push_back("scroll"); }
  void SetCapture(bool on) override { calls.push_back(on ? "capture" : "release"); }
  void SelectInAnimationList() override { calls.push_back("select"); }
  void ShowSelectedValues() override { calls.push_back("show"); }
  void SetModified() override { calls.push_back("modified"); }
  void NotifySelectionChanged() override { calls.push_back("hint3"); }
  std::optional<WordsValues> EditWords(const WordsValues& values) override {
    wordsShown = values;
    return wordsAnswer;
  }
  std::optional<std::u16string> EditScript(const std::u16string& script) override {
    scriptShown = script;
    return scriptAnswer;
  }
  bool Called(const std::string& name) const {
    for (const auto& c : calls)
      if (c == name) return true;
    return false;
  }
};

// The client point of frame f, row r with nothing scrolled.
int CellX(int f) { return 200 + 8 * f + 3; }
int CellY(int r) { return 20 + 20 * r + 5; }

class TimeLineMouseTest : public ::testing::Test {
 protected:
  panetest::PaneScene s;
  TimeLineGrid grid;
  RecordingPorts ports;
  TimeLineMouse mouse{s.scene, s.rows, grid, ports};

  void Click(MouseButton button, int x, int y) {
    mouse.Press(button, x, y);
    mouse.Release(button, x, y);
  }
};

TEST_F(TimeLineMouseTest, LeftPressKeysAnEmptyCameraCellAtTheNewCameraPlace) {
  mouse.Press(MouseButton::Left, CellX(6), CellY(0));
  EXPECT_EQ(s.scene.m_frame, 6);
  EXPECT_EQ(s.scene.m_selectedRow, 0);
  ASSERT_TRUE(s.rows[0].IsKey(6));
  const auto motion = s.rows[0].GetMotion(6);
  EXPECT_EQ(motion.m_position, (scene::Float3{0, -200, -1000}));
  EXPECT_EQ(motion.m_rotation, (scene::Float3{0, 0, 0}));
  EXPECT_EQ(motion.m_scale, (scene::Float3{1, 1, 1}));
  // One undo step was recorded before the edit: undoing it takes the key away again.
  ASSERT_EQ(s.scene.m_undoPositions.size(), 1u);
  EXPECT_TRUE(mouse.Captured());
  for (const char* call : {"capture", "select", "modified", "show", "repaint"}) {
    EXPECT_TRUE(ports.Called(call)) << call;
  }
  mouse.Release(MouseButton::Left, CellX(6), CellY(0));
  EXPECT_FALSE(mouse.Captured());
  EXPECT_EQ(ports.calls.back(), "hint3");
  editor::Undo(s.scene, s.rows);
  EXPECT_FALSE(s.rows[0].IsKey(6));
}

TEST_F(TimeLineMouseTest, LeftPressKeysAnEmptyModelCellWithTheMotionItHolds) {
  // An emptied key at frame 4 still holds its motion; the press keys it with that motion.
  scene::CMotion held;
  held.m_position = {10, 20, 30};
  held.m_rotation = {0, 45, 0};
  held.m_scale = {2, 2, 2};
  s.rows[1].SetMotion(4, held);
  s.rows[1].SetWords(4, u"kept away");
  s.rows[1].m_cells[4].m_kind = scene::kEmptyCell;

  mouse.Press(MouseButton::Left, CellX(4), CellY(1));
  ASSERT_TRUE(s.rows[1].IsKey(4));
  EXPECT_EQ(s.rows[1].GetMotion(4), held);
  EXPECT_EQ(s.rows[1].m_cells[4].m_words, u"");  // a fresh key, only the motion carried over
  EXPECT_EQ(mouse.CapturedMotion(), held);

  // A cell beyond the row's list becomes a key with the identity motion.
  mouse.Release(MouseButton::Left, CellX(4), CellY(1));
  mouse.Press(MouseButton::Left, CellX(30), CellY(1));
  ASSERT_TRUE(s.rows[1].IsKey(30));
  EXPECT_EQ(s.rows[1].GetMotion(30), scene::CMotion{});
}

TEST_F(TimeLineMouseTest, LeftPressOnAKeyChangesOnlyTheSelection) {
  scene::CMotion camera;
  camera.m_position = {1, 2, 3};
  s.rows[0].SetMotion(0, camera);
  s.rows[0].SetWords(0, u"x = 1;");
  s.rows[2].SetWords(0, u"hello");
  const auto cameraCells = s.rows[0].m_cells;
  const auto balloonCells = s.rows[2].m_cells;

  Click(MouseButton::Left, CellX(0), CellY(0));
  Click(MouseButton::Left, CellX(0), CellY(2));
  EXPECT_EQ(s.rows[0].m_cells.size(), cameraCells.size());
  EXPECT_EQ(s.rows[0].GetMotion(0), camera);
  EXPECT_EQ(s.rows[0].m_cells[0].m_words, u"x = 1;");
  EXPECT_EQ(s.rows[2].m_cells[0].m_words, u"hello");
  EXPECT_EQ(s.scene.m_selectedRow, 2);
}

TEST_F(TimeLineMouseTest, LeftDragKeysEveryCellItPassesWithThePressedMotion) {
  scene::CMotion pressed;
  pressed.m_position = {5, 0, 0};
  s.rows[1].SetMotion(2, pressed);  // a key at frame 2
  mouse.Press(MouseButton::Left, CellX(2), CellY(1));
  for (int f = 3; f <= 8; ++f) mouse.Move(CellX(f), CellY(1));
  mouse.Release(MouseButton::Left, CellX(8), CellY(1));
  // Each move keys the cell of the previous event: frames 2 to 7.
  for (int f = 2; f <= 7; ++f) {
    ASSERT_TRUE(s.rows[1].IsKey(f)) << f;
    EXPECT_EQ(s.rows[1].GetMotion(f), pressed) << f;
  }
  EXPECT_EQ(s.scene.m_frame, 8);
  // Only the press recorded an undo step.
  EXPECT_EQ(s.scene.m_undoPositions.size(), 1u);
  // Other rows are untouched.
  EXPECT_FALSE(s.rows[0].IsKey(3));
}

TEST_F(TimeLineMouseTest, RightDragSpansTheBlockFromItsAnchor) {
  s.rows.resize(6);
  mouse.Press(MouseButton::Right, CellX(10), CellY(3));
  EXPECT_EQ(grid.m_selection.startFrame, 10);
  EXPECT_EQ(grid.m_selection.endRow, 3);
  mouse.Move(CellX(4), CellY(1));
  mouse.Move(CellX(7), CellY(5));  // the last point counts, the anchor stays
  mouse.Release(MouseButton::Right, CellX(7), CellY(5));
  const editor::BlockSelection expected{7, 3, 10, 5};
  EXPECT_EQ(grid.m_selection.startFrame, expected.startFrame);
  EXPECT_EQ(grid.m_selection.startRow, expected.startRow);
  EXPECT_EQ(grid.m_selection.endFrame, expected.endFrame);
  EXPECT_EQ(grid.m_selection.endRow, expected.endRow);
  EXPECT_EQ(ports.calls.back(), "hint3");
  // No cell was keyed and no undo step recorded.
  EXPECT_FALSE(s.rows[3].IsKey(10));
  EXPECT_TRUE(s.scene.m_undoPositions.empty());

  // Moving below the rows keeps the last block; the next left release clears it.
  mouse.Press(MouseButton::Right, CellX(1), CellY(1));
  mouse.Move(CellX(2), CellY(7));
  EXPECT_EQ(grid.m_selection.endRow, 1);
  mouse.Release(MouseButton::Right, CellX(2), CellY(7));
  Click(MouseButton::Left, CellX(0), 5);
  EXPECT_FALSE(grid.m_selection.Active());
  EXPECT_EQ(grid.m_selection.endFrame, -1);
}

TEST_F(TimeLineMouseTest, LockBoxTogglesOnceForALeftClickAndNotForRightOrMiddle) {
  const int x = 186, y = CellY(1);
  Click(MouseButton::Left, x, y);  // press through the control; the release reaches the pane
  EXPECT_TRUE(s.rows[1].m_lock);
  // The lock is saved with the story: toggling it marks the story modified.
  EXPECT_TRUE(ports.Called("modified"));
  Click(MouseButton::Right, x, y);  // the control and the pane both hit-test the press
  EXPECT_TRUE(s.rows[1].m_lock);
  Click(MouseButton::Middle, x, y);  // press and release both pass through the control
  EXPECT_TRUE(s.rows[1].m_lock);
  // A double-click's second press reaches the control and toggles the box back.
  mouse.Press(MouseButton::Left, x, y);
  mouse.Release(MouseButton::Left, x, y);
  EXPECT_FALSE(s.rows[1].m_lock);
  mouse.DoubleClick(MouseButton::Left, x, y);
  EXPECT_TRUE(s.rows[1].m_lock);
  // A press in the name column keys nothing.
  EXPECT_EQ(s.rows[1].m_cells.size(), 1u);
  EXPECT_TRUE(s.scene.m_undoPositions.empty());
}

TEST_F(TimeLineMouseTest, HeaderClickMovesOnlyTheCurrentFrame) {
  s.scene.m_selectedRow = 2;
  Click(MouseButton::Left, CellX(9), 10);
  EXPECT_EQ(s.scene.m_frame, 9);
  EXPECT_EQ(s.scene.m_selectedRow, 2);
  EXPECT_FALSE(s.rows[2].IsKey(9));
}

TEST_F(TimeLineMouseTest, DoubleClickOpensTheWordsDialogOnBalloonRowsInAnyCase) {
  s.rows[2].SetWords(3, u"before");
  s.rows[2].SetSkipMode(3, 2);
  s.rows[2].SetTargetFrame(3, 7);
  ports.wordsAnswer = WordsValues{u"こんにちは", 1, 12, 2};
  mouse.DoubleClick(MouseButton::Left, CellX(3), CellY(2));  // row name "FUKIDASHI1"
  ASSERT_TRUE(ports.wordsShown);
  EXPECT_EQ(*ports.wordsShown, (WordsValues{u"before", 2, 7, 0}));
  const auto& cell = s.rows[2].m_cells[3];
  EXPECT_EQ(cell.m_words, u"こんにちは");
  EXPECT_EQ(cell.m_skipMode, 1);
  EXPECT_EQ(cell.m_targetFrame, 12);
  EXPECT_EQ(cell.m_cameraAction, 2);
  EXPECT_TRUE(ports.Called("modified"));

  // A missing cell shows zeros; cancelling stores nothing.
  ports.wordsShown.reset();
  ports.wordsAnswer.reset();
  mouse.DoubleClick(MouseButton::Left, CellX(40), CellY(2));
  ASSERT_TRUE(ports.wordsShown);
  EXPECT_EQ(*ports.wordsShown, (WordsValues{}));
  EXPECT_FALSE(s.rows[2].IsKey(40));

  // Lower-case names count too; a background or a model row opens nothing.
  s.rows[1].m_name = u"big_fukidashi";
  ports.wordsShown.reset();
  mouse.DoubleClick(MouseButton::Left, CellX(1), CellY(1));
  EXPECT_TRUE(ports.wordsShown);
  ports.wordsShown.reset();
  mouse.DoubleClick(MouseButton::Left, CellX(1), CellY(3));
  EXPECT_FALSE(ports.wordsShown);
  EXPECT_FALSE(ports.scriptShown);
}

TEST_F(TimeLineMouseTest, DoubleClickOnTheCameraRowEditsTheFilteredScript) {
  s.rows[0].SetWords(2, u"a();");
  ports.scriptAnswer = u"x = 1;\r\n\r\nbare words\n;\nif (a) { b(); }\rlast;";
  mouse.DoubleClick(MouseButton::Left, CellX(2), CellY(0));
  ASSERT_TRUE(ports.scriptShown);
  EXPECT_EQ(*ports.scriptShown, u"a();");
  EXPECT_EQ(s.rows[0].m_cells[2].m_words, u"x = 1;\r\nif (a) { b(); }\r\nlast;");
  // The name column does not open it.
  ports.scriptShown.reset();
  mouse.DoubleClick(MouseButton::Left, 150, CellY(0));
  EXPECT_FALSE(ports.scriptShown);
}

TEST_F(TimeLineMouseTest, WheelScrollsOneRowAndRepaints) {
  s.rows.resize(30);
  grid.UpdateScrollRanges(s.scene, s.rows, 1000, 150);
  mouse.Wheel(-120);
  EXPECT_EQ(grid.m_firstRow, 1);
  mouse.Wheel(120);
  mouse.Wheel(120);
  EXPECT_EQ(grid.m_firstRow, 0);
  EXPECT_TRUE(ports.Called("scroll"));
}

}  // namespace
