// The main window's cell, column, frame, model and settings commands on small stories, and which
// commands are enabled or checked.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/CellCommands.h"
#include "editor/CommandRules.h"
#include "editor/UndoHistory.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

using editor::BlockSelection;

// FillRows gives 3 rows of 4 cells; as the checks below show, the cell at row r and frame f
// carries position x = 100*r + f, and Cells prints "-" for an empty cell.
class CellCommands : public ::testing::Test {
 protected:
  void SetUp() override { FillRows(scene_, rows_, 3, 4); }

  // The arguments are in the order frame then row, for the start and then the end.
  BlockSelection Block(int startFrame, int startRow, int endFrame, int endRow) {
    return {startFrame, startRow, endFrame, endRow};
  }

  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
  BlockSelection selection_;
  editor::BlockClipboard clipboard_;
};

TEST_F(CellCommands, DeleteThenUndoAndRedo) {
  scene_.m_selectedRow = 1;
  scene_.m_frame = 2;
  // With no active block, Delete empties only the cell at the selected row and m_frame; the row
  // keeps its length.
  const auto effect = editor::Delete(scene_, rows_, selection_);
  EXPECT_TRUE(effect.refresh);
  EXPECT_TRUE(effect.modified);
  EXPECT_EQ(Cells(rows_[1]), "100 101 - 103");
  EXPECT_TRUE(editor::IsEnabled(editor::Command::Undo, scene_, rows_));
  EXPECT_FALSE(editor::IsEnabled(editor::Command::Redo, scene_, rows_));
  editor::UndoCommand(scene_, rows_);
  EXPECT_EQ(Cells(rows_[1]), "100 101 102 103");
  EXPECT_TRUE(editor::IsEnabled(editor::Command::Redo, scene_, rows_));
  editor::RedoCommand(scene_, rows_);
  EXPECT_EQ(Cells(rows_[1]), "100 101 - 103");
}

TEST_F(CellCommands, UndoAtStartOnlyRefreshes) {
  EXPECT_FALSE(editor::IsEnabled(editor::Command::Undo, scene_, rows_));
  // With nothing to undo, the command still asks for a refresh but reports no change.
  const auto effect = editor::UndoCommand(scene_, rows_);
  EXPECT_TRUE(effect.refresh);
  EXPECT_FALSE(effect.modified);
  EXPECT_EQ(Cells(rows_[0]), "0 1 2 3");
}

TEST_F(CellCommands, CutAndPasteOfTheSelectedCell) {
  scene_.m_selectedRow = 2;
  scene_.m_frame = 1;
  // Cutting one cell removes it, so the cells after it move one frame earlier. Paste inserts
  // before frame 3, pushing 3 to frame 4. Each of the two commands records one undo position.
  editor::Cut(scene_, rows_, selection_, clipboard_);
  EXPECT_EQ(Cells(rows_[2]), "200 202 203");
  EXPECT_EQ(scene_.m_clipCell.m_motion.m_position.x, 201.0f);
  scene_.m_selectedRow = 0;
  scene_.m_frame = 3;
  editor::Paste(scene_, rows_, selection_, clipboard_);
  EXPECT_EQ(Cells(rows_[0]), "0 1 2 201 3");
  EXPECT_EQ(scene_.m_undoPositions.size(), 2u);
}

TEST_F(CellCommands, CutBeyondTheRowClipsAnEmptyCellAndChangesNoRow) {
  scene_.m_clipCell = scene::CTimeLineData::Key();
  scene_.m_selectedRow = 1;
  // Frame 9 lies beyond the 4-cell row, so the clip cell becomes empty and the row is left alone.
  scene_.m_frame = 9;
  editor::Cut(scene_, rows_, selection_, clipboard_);
  EXPECT_EQ(scene_.m_clipCell.m_kind, scene::kEmptyCell);
  EXPECT_EQ(Cells(rows_[1]), "100 101 102 103");
}

TEST_F(CellCommands, BlockCutCopiesThenRemovesEveryRowsFrames) {
  selection_ = Block(1, 1, 4, 5);  // frames 1-4 of rows 1-5; only rows 1 and 2 exist
  // The cut copies frames 1 to 4 of rows 1 and 2, then removes frames 1 to 3, which are all that
  // exist, and ends the block selection.
  editor::Cut(scene_, rows_, selection_, clipboard_);
  EXPECT_FALSE(selection_.Active());
  ASSERT_EQ(clipboard_.rows.size(), 2u);
  scene::CTimeLine copied;
  copied.m_cells = clipboard_.rows[1];
  EXPECT_EQ(Cells(copied), "201 202 203 -");  // frame 4 lies beyond the row: an empty cell
  EXPECT_EQ(Cells(rows_[0]), "0 1 2 3");
  EXPECT_EQ(Cells(rows_[1]), "100");
  EXPECT_EQ(Cells(rows_[2]), "200");
}

TEST_F(CellCommands, BlockCopyKeepsTheClipCellAndAReversedBlockCountsAlike) {
  scene_.m_clipCell.m_words = u"kept";
  // A reversed block covers the same frames 1-2 of rows 0-1. Clipboard row 0's first cell is row 0
  // at frame 1 (1), and clipboard row 1's second cell is row 1 at frame 2 (102). Copy records no
  // undo.
  selection_ = Block(2, 1, 1, 0);
  editor::Copy(scene_, rows_, selection_, clipboard_);
  EXPECT_EQ(scene_.m_clipCell.m_words, u"kept");
  ASSERT_EQ(clipboard_.rows.size(), 2u);
  EXPECT_EQ(clipboard_.rows[0][0].m_motion.m_position.x, 1.0f);
  EXPECT_EQ(clipboard_.rows[1][1].m_motion.m_position.x, 102.0f);
  EXPECT_TRUE(scene_.m_undoPositions.empty());
  // A copy of the selected cell empties the block clipboard again.
  editor::Copy(scene_, rows_, selection_, clipboard_);
  EXPECT_TRUE(clipboard_.Empty());
}

TEST_F(CellCommands, PasteOfATwoRowBlockAtTheLastRowDropsTheSecond) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 6, 2);
  selection_ = Block(0, 0, 1, 1);
  // The block is frames 0-1 of rows 0-1. Pasting at row 5 inserts "0 1" before frame 1 there. The
  // second clipboard row would go to row 6, which does not exist, and row 4 shows that nothing
  // spills upward.
  editor::Copy(scene, rows, selection_, clipboard_);
  scene.m_selectedRow = 5;
  scene.m_frame = 1;
  editor::Paste(scene, rows, selection_, clipboard_);
  EXPECT_EQ(Cells(rows[5]), "500 0 1 501");
  EXPECT_EQ(Cells(rows[4]), "400 401");
}

TEST_F(CellCommands, DeleteOnABlockKeepsTheWordsMotionAndSound) {
  rows_[1].m_cells[1].m_words = u"こんにちは";
  rows_[1].m_cells[1].m_sound = u"bell";
  selection_ = Block(1, 1, 5, 2);
  // The block reaches frame 5, so rows 1 and 2 grow to 6 cells and all their cells from frame 1 on
  // are emptied; row 0 lies outside the block.
  editor::Delete(scene_, rows_, selection_);
  EXPECT_EQ(Cells(rows_[1]), "100 - - - - -");
  EXPECT_EQ(Cells(rows_[2]), "200 - - - - -");
  EXPECT_EQ(Cells(rows_[0]), "0 1 2 3");
  const auto& emptied = rows_[1].m_cells[1];
  EXPECT_EQ(emptied.m_words, u"こんにちは");
  EXPECT_EQ(emptied.m_sound, u"bell");
  EXPECT_EQ(emptied.m_motion.m_position.x, 101.0f);
  // Writing a field into it starts a fresh key.
  rows_[1].SetWords(1, u"new");
  EXPECT_EQ(rows_[1].m_cells[1].m_sound, u"");
  EXPECT_EQ(rows_[1].m_cells[1].m_motion.m_position.x, 0.0f);
}

TEST_F(CellCommands, ColumnCommandsActOnEveryRow) {
  scene_.m_frame = 1;
  // Duplicating at frame 1 inserts a copy of each row's frame-1 cell right after it.
  editor::DuplicateColumn(scene_, rows_, selection_);
  EXPECT_EQ(Cells(rows_[0]), "0 1 1 2 3");
  EXPECT_EQ(Cells(rows_[2]), "200 201 201 202 203");
  scene_.m_frame = 0;
  editor::CutColumn(scene_, rows_, selection_);
  EXPECT_EQ(Cells(rows_[0]), "1 1 2 3");
  scene_.m_frame = 7;  // beyond every row: the duplicate is an empty cell at frame 7
  // After the cut, row 1 holds 4 cells; duplicating at frame 7 pads it with empty cells up to
  // frame 7.
  editor::DuplicateColumn(scene_, rows_, selection_);
  EXPECT_EQ(Cells(rows_[1]), "101 101 102 103 - - - -");
  // Three undos reverse all three column commands and also bring m_frame back to 1.
  editor::UndoCommand(scene_, rows_);
  editor::UndoCommand(scene_, rows_);
  editor::UndoCommand(scene_, rows_);
  EXPECT_EQ(Cells(rows_[0]), "0 1 2 3");
  EXPECT_EQ(scene_.m_frame, 1);
}

TEST_F(CellCommands, FrameNavigation) {
  EXPECT_FALSE(editor::PreviousFrame(scene_).refresh);  // at 0: nothing, not even a refresh
  EXPECT_EQ(scene_.m_frame, 0);
  // No upper limit stops NextFrame.
  scene_.m_frame = 100000;
  EXPECT_TRUE(editor::NextFrame(scene_).refresh);
  EXPECT_EQ(scene_.m_frame, 100001);
  editor::PreviousFrame(scene_);
  EXPECT_EQ(scene_.m_frame, 100000);
  editor::FirstFrame(scene_);
  EXPECT_EQ(scene_.m_frame, 0);
}

TEST_F(CellCommands, RemoveModelLowersTheRecordedRowsBelowIt) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 4, 2);
  scene.m_modelFiles = {u"camera", u"a", u"b", u"c"};
  for (std::int32_t selected : {0, 1, 2, 3}) {
    scene.m_selectedRow = selected;
    editor::RecordUndoStep(scene, rows);
  }
  // Before the removal, the undo positions hold rows 0, 1 and 2, and the redo positions hold row
  // 3.
  editor::Undo(scene, rows);  // (0, 3) goes to the redo positions

  scene.m_selectedRow = 0;
  // Row 0 cannot be removed; the refused command reports no refresh.
  EXPECT_FALSE(editor::IsEnabled(editor::Command::RemoveModel, scene, rows));
  EXPECT_FALSE(editor::RemoveModel(scene, rows).refresh);
  EXPECT_EQ(rows.size(), 4u);

  scene.m_selectedRow = 2;
  EXPECT_TRUE(editor::IsEnabled(editor::Command::RemoveModel, scene, rows));
  EXPECT_TRUE(editor::RemoveModel(scene, rows).modified);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Cells(rows[2]), "300 301");
  EXPECT_EQ(rows[2].m_undo.size(), 3u);  // the row moved up with its history
  EXPECT_EQ(scene.m_models.size(), 3u);
  EXPECT_EQ(scene.m_modelFiles, (std::vector<std::u16string>{u"camera", u"a", u"c"}));
  // The selected index stays 2 and now points at the former row 3.
  EXPECT_EQ(scene.m_selectedRow, 2);
  using Positions = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // Recorded rows from the removed one onward drop by one: the undo entry (0,2) becomes (0,1), and
  // the redo entry (0,3) becomes (0,2).
  EXPECT_EQ(scene.m_undoPositions, (Positions{{0, 0}, {0, 1}, {0, 1}}));
  EXPECT_EQ(scene.m_redoPositions, (Positions{{0, 2}}));

  scene.m_selectedRow = 3;  // no such row any more
  EXPECT_FALSE(editor::IsEnabled(editor::Command::RemoveModel, scene, rows));
}

TEST_F(CellCommands, EnableAndCheckRules) {
  using editor::Command;
  // With no selected row, none of the edit commands is enabled; a row index past the last row
  // disables Paste.
  scene_.m_selectedRow = -1;
  for (Command c : {Command::Cut, Command::Copy, Command::Paste, Command::Delete}) {
    EXPECT_FALSE(editor::IsEnabled(c, scene_, rows_));
  }
  scene_.m_selectedRow = 3;
  EXPECT_FALSE(editor::IsEnabled(Command::Paste, scene_, rows_));
  scene_.m_selectedRow = 0;
  EXPECT_TRUE(editor::IsEnabled(Command::Paste, scene_, rows_));
  EXPECT_TRUE(editor::IsEnabled(Command::Next, scene_, rows_));

  // As the next checks show, transform mode 2 is the scale mode.
  editor::SetTransformMode(scene_, 2);
  EXPECT_TRUE(editor::IsChecked(Command::ScaleMode, scene_));
  EXPECT_FALSE(editor::IsChecked(Command::RotateMode, scene_));
  EXPECT_TRUE(editor::SetPlayerMode(scene_, 6).modified);
  // Setting the player mode it already has reports no change.
  EXPECT_FALSE(editor::SetPlayerMode(scene_, 6).modified);
  EXPECT_TRUE(editor::IsChecked(Command::Player6, scene_));
  EXPECT_FALSE(editor::IsChecked(Command::Player1, scene_));
  EXPECT_TRUE(editor::IsCheckable(Command::CameraGaze));
  EXPECT_FALSE(editor::IsCheckable(Command::Cut));

  const bool gaze = scene_.m_cameraGaze;
  editor::ToggleCameraGaze(scene_, rows_);
  EXPECT_NE(editor::IsChecked(Command::CameraGaze, scene_), gaze);
}

TEST_F(CellCommands, CameraGazeReaimsOnlyAtANewRow) {
  rows_[2].m_cells[0].m_motion.m_rotation.y = 30;
  scene_.m_selectedRow = 2;
  scene_.m_cameraGaze = false;
  scene_.m_viewCamera.m_position = {1, 2, 3};
  // Turning the gaze on places the camera at z -1000, facing the row with the row's y rotation
  // negated (30 becomes -30), and records the row.
  editor::ToggleCameraGaze(scene_, rows_);
  EXPECT_EQ(scene_.m_viewCamera.m_position.z, -1000.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_rotation.y, -30.0f);
  EXPECT_EQ(scene_.m_gazedRow, 2);
  // ResetCamera sets the view camera's fixed rotation of 20 and 315 degrees.
  editor::ResetCamera(scene_);
  EXPECT_EQ(scene_.m_viewCamera.m_rotation.x, 20.0f);
  EXPECT_EQ(scene_.m_viewCamera.m_rotation.y, 315.0f);
}

// Each case lists the entered values first and then the expected stored ones.
struct SettingsCase {
  std::int32_t moveTime, fadeTime;
  float fontSize, nearClip, farClip;
  std::int32_t wantMove, wantFade;
  float wantFont, wantNear, wantFar;
};

class SettingsClamp : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsClamp, StoresTheClampedValues) {
  const auto& c = GetParam();
  editor::SettingValues entered;
  entered.cameraMoveTime = c.moveTime;
  entered.fadeTime = c.fadeTime;
  entered.fieldOfView = 45.5f;
  entered.soundFolder = u"Sounds";
  entered.fontSize = c.fontSize;
  entered.nearClip = c.nearClip;
  entered.farClip = c.farClip;
  const auto stored = editor::ClampSettings(entered);
  EXPECT_EQ(stored.cameraMoveTime, c.wantMove);
  EXPECT_EQ(stored.fadeTime, c.wantFade);
  EXPECT_EQ(stored.fieldOfView, 45.5f);
  EXPECT_EQ(stored.soundFolder, u"Sounds");
  EXPECT_FLOAT_EQ(stored.fontSize, c.wantFont);
  EXPECT_FLOAT_EQ(stored.nearClip, c.wantNear);
  EXPECT_FLOAT_EQ(stored.farClip, c.wantFar);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsClamp,
    ::testing::Values(SettingsCase{500, 5, 5, 0, -1, 1000, 1000, 10, 0.001f, 10000.001f},
                      SettingsCase{1000, 2500, 10, 0.001f, 0.001f, 1000, 2500, 10, 0.001f, 0.001f},
                      SettingsCase{-3, 999, 9.99f, -5, 50, 1000, 1000, 10, 0.001f, 50},
                      SettingsCase{1500, 1500, 48, 20, 10, 1500, 1500, 48, 20, 10020},
                      SettingsCase{1500, 1500, std::nanf(""), std::nanf(""), std::nanf(""), 1500,
                                   1500, 10, 0.001f, 10000.001f}));

TEST(Settings, ApplyStoresThemAndRebuildsTheSoundBank) {
  ScratchFolder folder("editor-settings");
  scene::DOrezErodoz3O scene;
  std::unique_ptr<engine::audio::CAudio> audio;
  // The test starts from the scene's current settings, so only the changed fields differ.
  editor::SettingValues entered = editor::CurrentSettings(scene);
  entered.cameraMoveTime = 500;
  entered.soundFolder = u"Sounds";
  // ApplySettings builds the audio through the factory passed in, here a loopback output at 44100
  // Hz.
  const auto effect = editor::ApplySettings(entered, folder.Path(), scene, audio, [] {
    return engine::audio::AudioOutput::OpenLoopback(44100);
  });
  EXPECT_TRUE(effect.modified);
  // The entered 500 is stored as 1000, the same clamp as in SettingsClamp.
  EXPECT_EQ(scene.m_cameraMoveTime, 1000);
  EXPECT_EQ(scene.m_soundFolder, u"Sounds");
  ASSERT_NE(audio, nullptr);
}

}  // namespace
}  // namespace editortest
