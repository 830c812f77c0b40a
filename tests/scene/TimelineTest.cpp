/*
 * Exercises a row's timeline of frame cells and the row list functions that drive models from it.
 * A cell is either a key or an empty cell. Setters grow the list with empty cells up to their
 * frame and key the target, while reads past the end or below zero give empty defaults. Insert and
 * remove shift the later cells, and every writer ignores negative frames. The row list tests check
 * that each appended row starts with one key at frame zero, and that visibility and animation
 * follow the current frame.
 */
#include <gtest/gtest.h>

#include "scene/CTimeLine.h"
#include "scene/RowList.h"

using namespace scene;

namespace {

CMotion Moved(float x) {
  CMotion m;
  m.m_position = {x, 0, 0};
  return m;
}

// True only for a cell whose every field holds the value a fresh key has.
bool IsDefaultKey(const CTimeLineData& c) {
  return c.m_kind == kKeyCell && c.m_words.empty() && c.m_animation.empty() &&
         c.m_sound.empty() && c.m_motion == CMotion{} && c.m_skipMode == 0 &&
         c.m_targetFrame == 0 && !c.m_loop && c.m_cameraAction == 0;
}

}  // namespace

TEST(Timeline, ReadsOfMissingCellsAreEmptyDefaults) {
  CTimeLine row;
  row.SetMotion(0, Moved(5));
  for (int frame : {-1, 1, 100}) {
    EXPECT_FALSE(row.IsKey(frame));
    EXPECT_EQ(row.GetMotion(frame), CMotion{}) << frame;
    EXPECT_EQ(row.CellOrDefault(frame).m_kind, kEmptyCell);
  }
  EXPECT_TRUE(row.IsKey(0));
  EXPECT_EQ(row.GetMotion(0), Moved(5));
}

// GetMotion returns the stored motion whatever the cell's kind; only IsKey looks at the kind.
TEST(Timeline, GetMotionReadsAnEmptyCellAsItIs) {
  CTimeLine row;
  row.SetMotion(0, Moved(5));
  row.m_cells[0].m_kind = kEmptyCell;  // the delete command empties only the kind
  EXPECT_FALSE(row.IsKey(0));
  EXPECT_EQ(row.GetMotion(0), Moved(5));
}

// Writing frame 5 into a two-cell row pads frames 2 to 4 with empty cells, giving six cells.
TEST(Timeline, SettersGrowTheListAndKeyTheCell) {
  CTimeLine row;
  row.m_cells.resize(2);
  row.SetWords(5, u"やあ");
  ASSERT_EQ(row.m_cells.size(), 6u);
  for (int f = 2; f < 5; ++f) EXPECT_EQ(row.m_cells[f].m_kind, kEmptyCell) << f;
  EXPECT_TRUE(row.IsKey(5));
  EXPECT_EQ(row.m_cells[5].m_words, u"やあ");
}

// A setter on an emptied cell starts from a fresh key, so the old words and motion are lost.
TEST(Timeline, WritingOntoAnEmptiedCellDiscardsItsOldValues) {
  CTimeLine row;
  row.SetWords(0, u"old words");
  row.SetMotion(0, Moved(3));
  row.m_cells[0].m_kind = kEmptyCell;
  row.SetSound(0, u"bang.wav");
  EXPECT_EQ(row.m_cells[0].m_kind, kKeyCell);
  EXPECT_EQ(row.m_cells[0].m_words, u"");
  EXPECT_EQ(row.m_cells[0].m_motion, CMotion{});
  EXPECT_EQ(row.m_cells[0].m_sound, u"bang.wav");
}

TEST(Timeline, WritingOntoAKeyKeepsItsOtherValues) {
  CTimeLine row;
  row.SetWords(1, u"hello");
  row.SetLoop(1, true);
  row.SetAnimation(1, u"walk");
  row.SetSkipMode(1, 1);
  row.SetTargetFrame(1, 9);
  row.SetCameraAction(1, 2);
  const auto& c = row.m_cells[1];
  EXPECT_EQ(c.m_words, u"hello");
  EXPECT_TRUE(c.m_loop);
  EXPECT_EQ(c.m_animation, u"walk");
  EXPECT_EQ(c.m_skipMode, 1);
  EXPECT_EQ(c.m_targetFrame, 9);
  EXPECT_EQ(c.m_cameraAction, 2);
}

TEST(Timeline, NegativeFramesAreNeverWritten) {
  CTimeLine row;
  row.SetWords(-1, u"x");
  row.SetMotion(-3, Moved(1));
  row.MakeKey(-1);
  row.InsertCell(-1, CTimeLineData::Key());
  row.RemoveCell(-1);
  EXPECT_TRUE(row.m_cells.empty());
}

TEST(Timeline, MakeKeyTurnsOnlyNonKeysIntoDefaultKeys) {
  CTimeLine row;
  row.MakeKey(2);
  ASSERT_EQ(row.m_cells.size(), 3u);
  EXPECT_TRUE(IsDefaultKey(row.m_cells[2]));
  EXPECT_EQ(row.m_cells[0].m_kind, kEmptyCell);
}

// In the kinds lists, 2 is a key made by SetWords and 1 is an empty padding cell. Inserting at
// frame 3 of a one-cell row pads frames 1 and 2 before the marked cell, giving 2, 1, 1, 3.
// Removing past the end changes nothing.
TEST(Timeline, RemoveAndInsertCells) {
  struct Case {
    const char* what;
    int cells;
    bool insert;
    int frame;
    std::vector<int> kinds;  // expected kinds after the operation; the marked cell is 3
  } cases[] = {
      {"remove last", 3, false, 2, {2, 2}},
      {"remove beyond end", 3, false, 5, {2, 2, 2}},
      {"remove middle", 3, false, 1, {2, 2}},
      {"insert beyond end", 1, true, 3, {2, 1, 1, 3}},
      {"insert at end", 2, true, 2, {2, 2, 3}},
      {"insert inside", 2, true, 0, {3, 2, 2}},
  };
  for (const auto& c : cases) {
    CTimeLine row;
    for (int i = 0; i < c.cells; ++i) row.SetWords(i, u"w");
    CTimeLineData marked = CTimeLineData::Key();
    marked.m_kind = 3;
    if (c.insert) row.InsertCell(c.frame, marked); else row.RemoveCell(c.frame);
    std::vector<int> kinds;
    for (const auto& cell : row.m_cells) kinds.push_back(cell.m_kind);
    EXPECT_EQ(kinds, c.kinds) << c.what;
  }
}

// Each inserted cell is an element of the same list, which may move as the list grows. Both copies
// must still read first; the second lands at frame 5 after frames 2 to 4 are padded.
TEST(Timeline, InsertCellCopiesACellOfTheSameRow) {
  CTimeLine row;
  row.SetWords(0, u"first");
  row.InsertCell(0, row.m_cells[0]);
  row.InsertCell(5, row.m_cells[1]);
  ASSERT_EQ(row.m_cells.size(), 6u);
  EXPECT_EQ(row.m_cells[0].m_words, u"first");
  EXPECT_EQ(row.m_cells[5].m_words, u"first");
}

// The frame is set to 4 first to show that AppendRow moves it back to 0. The model is visible on
// the row's key at frame 0 and hidden at frame 1, past the row's only cell.
TEST(RowList, AppendRowIsKeyedAtFrameZeroOnly) {
  DOrezErodoz3O s;
  RowList rows;
  s.m_models.resize(1);
  s.m_frame = 4;
  AppendRow(s, rows, u"Fukidashi1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].m_name, u"Fukidashi1");
  EXPECT_FALSE(rows[0].m_lock);
  ASSERT_EQ(rows[0].m_cells.size(), 1u);
  EXPECT_TRUE(IsDefaultKey(rows[0].m_cells[0]));
  EXPECT_EQ(s.m_frame, 0);

  UpdateVisibility(s, rows);
  EXPECT_TRUE(s.m_models[0].m_visible);
  s.m_frame = 1;
  UpdateVisibility(s, rows);
  EXPECT_FALSE(s.m_models[0].m_visible);
}

// There are three rows but only two models, so the third row must be skipped. Row 0's model has no
// wave animation and keeps -1, while row 1's model picks index 1 and restarts its animation frame
// at 0 from 17.
TEST(RowList, EvaluationTouchesOnlyRowsWithModels) {
  DOrezErodoz3O s;
  RowList rows;
  for (int i = 0; i < 3; ++i) AppendRow(s, rows, u"r");
  s.m_models.resize(2);
  s.m_models[1].m_animationNames = {u"idle", u"wave"};
  s.m_models[1].m_animations.resize(2);
  rows[1].SetAnimation(2, u"wave");
  rows[0].SetAnimation(2, u"wave");  // model 0 has no such animation
  s.m_models[1].m_animationFrame = 17;
  s.m_frame = 2;

  UpdateVisibility(s, rows);
  ApplyFrameAnimations(s, rows);
  EXPECT_TRUE(s.m_models[0].m_visible);
  EXPECT_TRUE(s.m_models[1].m_visible);
  EXPECT_EQ(s.m_models[0].m_currentAnimation, -1);
  EXPECT_EQ(s.m_models[1].m_currentAnimation, 1);
  EXPECT_EQ(s.m_models[1].m_animationFrame, 0);

  s.m_frame = 40;  // beyond every row: hidden, no animation
  UpdateVisibility(s, rows);
  ApplyFrameAnimations(s, rows);
  EXPECT_FALSE(s.m_models[1].m_visible);
  EXPECT_EQ(s.m_models[1].m_currentAnimation, -1);
}
