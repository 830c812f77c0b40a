// The undo history: what undo and redo restore, the positions, the redo list emptied by a new
// step, the lists of an imported row, and the sharing of unchanged cells between steps.
#include <gtest/gtest.h>

#include <random>

#include "editor/UndoHistory.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

using Positions = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The history as plain full copies of every row at every step: what the shared history must
// always be equal to.
struct FullCopyHistory {
  std::vector<std::vector<scene::CellList>> undo, redo;  // [row][step]
  Positions undoPositions, redoPositions;

  void Record(const scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      redo[r].clear();
      undo[r].push_back(rows[r].m_cells);
    }
    redoPositions.clear();
    undoPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
  }
  void Step(scene::DOrezErodoz3O& scene, scene::RowList& rows, bool back) {
    auto& fromPositions = back ? undoPositions : redoPositions;
    auto& toPositions = back ? redoPositions : undoPositions;
    if (fromPositions.empty()) return;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      auto& from = back ? undo[r] : redo[r];
      auto& to = back ? redo[r] : undo[r];
      to.push_back(rows[r].m_cells);
      if (!from.empty()) {
        rows[r].m_cells = from.back();
        from.pop_back();
      }
    }
    toPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
    scene.m_frame = fromPositions.back().first;
    scene.m_selectedRow = fromPositions.back().second;
    fromPositions.pop_back();
  }
};

std::string AllCells(const std::vector<scene::CTimeLineData>& cells) {
  scene::CTimeLine row;
  row.m_cells = cells;
  return Cells(row);
}

// Random edits, steps, undos and redos on two equal stories, one with the editor's history and
// one with full copies: cells, positions and every list entry stay equal throughout.
TEST(UndoHistory, MatchesAFullCopyOfEveryRowAtEveryStep) {
  scene::DOrezErodoz3O scene, copyScene;
  scene::RowList rows, copyRows;
  FillRows(scene, rows, 4, 40);
  FillRows(copyScene, copyRows, 4, 40);
  FullCopyHistory full;
  full.undo.resize(4);
  full.redo.resize(4);

  std::mt19937 random(11);
  for (int op = 0; op < 3000; ++op) {
    const int what = static_cast<int>(random() % 10);
    const auto r = static_cast<std::size_t>(random() % 4);
    const auto f = static_cast<std::int32_t>(random() % 45);
    if (what < 3) {
      editor::RecordUndoStep(scene, rows);
      full.Record(copyScene, copyRows);
    } else if (what < 5) {  // an edit without a step of its own, as a drag's later moves are
      for (auto* list : {&rows, &copyRows}) (*list)[r].MakeKey(f);
      const float x = static_cast<float>(random() % 1000);
      rows[r].m_cells[static_cast<std::size_t>(f)].m_motion.m_position.x = x;
      copyRows[r].m_cells[static_cast<std::size_t>(f)].m_motion.m_position.x = x;
    } else if (what == 5) {
      rows[r].RemoveCell(f);
      copyRows[r].RemoveCell(f);
    } else if (what == 6) {
      rows[r].InsertCell(f, scene::CTimeLineData{});
      copyRows[r].InsertCell(f, scene::CTimeLineData{});
    } else if (what < 9) {
      editor::Undo(scene, rows);
      full.Step(copyScene, copyRows, true);
    } else {
      editor::Redo(scene, rows);
      full.Step(copyScene, copyRows, false);
    }
    scene.m_frame = copyScene.m_frame = (what == 2) ? f : copyScene.m_frame;
    scene.m_selectedRow = copyScene.m_selectedRow =
        (what == 1) ? static_cast<std::int32_t>(r) : copyScene.m_selectedRow;

    ASSERT_EQ(scene.m_undoPositions, full.undoPositions) << "op " << op;
    ASSERT_EQ(scene.m_redoPositions, full.redoPositions) << "op " << op;
    ASSERT_EQ(scene.m_frame, copyScene.m_frame);
    ASSERT_EQ(scene.m_selectedRow, copyScene.m_selectedRow);
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_EQ(Cells(rows[k]), Cells(copyRows[k])) << "op " << op << " row " << k;
      ASSERT_EQ(rows[k].m_undo.size(), full.undo[k].size());
      ASSERT_EQ(rows[k].m_redo.size(), full.redo[k].size());
    }
  }
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t s = 0; s < full.undo[k].size(); ++s) {
      EXPECT_EQ(AllCells(editor::RecordedCells(rows[k].m_undo[s])),
                AllCells(full.undo[k][s].Cells()));
    }
    for (std::size_t s = 0; s < full.redo[k].size(); ++s) {
      EXPECT_EQ(AllCells(editor::RecordedCells(rows[k].m_redo[s])),
                AllCells(full.redo[k][s].Cells()));
    }
  }
}

TEST(UndoHistory, UndoAndRedoWithoutStepsChangeNothing) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 2, 3);
  scene.m_frame = 2;
  editor::Undo(scene, rows);
  editor::Redo(scene, rows);
  EXPECT_EQ(Cells(rows[0]), "0 1 2");
  EXPECT_EQ(Cells(rows[1]), "100 101 102");
  EXPECT_EQ(scene.m_frame, 2);
  EXPECT_TRUE(rows[0].m_undo.empty());
  EXPECT_TRUE(rows[0].m_redo.empty());
  EXPECT_TRUE(scene.m_redoPositions.empty());
}

TEST(UndoHistory, UndoRestoresCellsAndPositionRedoTheEdit) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 2, 3);
  scene.m_frame = 1;
  scene.m_selectedRow = 1;
  editor::RecordUndoStep(scene, rows);
  rows[1].RemoveCell(1);
  scene.m_frame = 5;
  scene.m_selectedRow = 0;

  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 102");
  EXPECT_EQ(scene.m_frame, 1);
  EXPECT_EQ(scene.m_selectedRow, 1);
  editor::Redo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 102");
  EXPECT_EQ(scene.m_frame, 5);
  EXPECT_EQ(scene.m_selectedRow, 0);

  // A new step after an undo empties every row's redo list.
  editor::Undo(scene, rows);
  editor::RecordUndoStep(scene, rows);
  EXPECT_TRUE(scene.m_redoPositions.empty());
  for (const auto& row : rows) EXPECT_TRUE(row.m_redo.empty());
  editor::Redo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 102");
}

TEST(UndoHistory, AnImportedRowsListsHoldOneKeyForEveryStep) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 1, 3);
  editor::RecordUndoStep(scene, rows);
  editor::RecordUndoStep(scene, rows);
  editor::Undo(scene, rows);
  scene::AppendRow(scene, rows, u"New");
  rows.back().m_cells[0].m_motion.m_position.x = 7;
  rows.back().m_cells.resize(3);
  editor::ExtendUndoLists(scene, rows.back());
  ASSERT_EQ(rows.back().m_undo.size(), 1u);
  ASSERT_EQ(rows.back().m_redo.size(), 1u);
  EXPECT_EQ(AllCells(editor::RecordedCells(rows.back().m_undo[0])), "0");
  // Undoing past the import leaves the model with its single key at frame 0.
  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows.back()), "0");
  editor::Redo(scene, rows);
  EXPECT_EQ(Cells(rows.back()), "7 - -");
  // The step recorded before the import was redoable: the row holds its one key there.
  editor::Redo(scene, rows);
  EXPECT_EQ(Cells(rows.back()), "0");
}

// A step shares the states of rows that did not change, and of a changed row every chunk of
// frames that stayed the same.
TEST(UndoHistory, UnchangedRowsAndChunksAreShared) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 3, 100);
  editor::RecordUndoStep(scene, rows);
  rows[1].m_cells[40].m_words = u"changed";
  editor::RecordUndoStep(scene, rows);

  EXPECT_EQ(rows[0].m_undo[0], rows[0].m_undo[1]);
  EXPECT_EQ(rows[2].m_undo[0], rows[2].m_undo[1]);
  ASSERT_NE(rows[1].m_undo[0], rows[1].m_undo[1]);
  const auto& before = rows[1].m_undo[0]->m_chunks;
  const auto& after = rows[1].m_undo[1]->m_chunks;
  ASSERT_EQ(before.size(), after.size());
  std::size_t fresh = 0;
  for (std::size_t c = 0; c < before.size(); ++c) fresh += before[c] != after[c];
  EXPECT_EQ(fresh, 1u);
  EXPECT_NE(before[40 / scene::CellSnapshot::kChunkCells],
            after[40 / scene::CellSnapshot::kChunkCells]);

  // Undo back to the first step copies only the row that differs from it.
  editor::Undo(scene, rows);
  EXPECT_EQ(rows[1].m_cells[40].m_words, u"changed");  // the last step recorded the change
  editor::Undo(scene, rows);
  EXPECT_EQ(rows[1].m_cells[40].m_words, u"");
  EXPECT_EQ(Cells(rows[1]).substr(0, 11), "100 101 102");
}

// A reference to a cell taken before a step and written through after it (an edit that records
// its step while it holds the cell) is still seen by the next step.
TEST(UndoHistory, AWriteThroughAReferenceTakenBeforeTheStepIsRecorded) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 2, 3);
  editor::RecordUndoStep(scene, rows);
  editor::RecordUndoStep(scene, rows);  // every row now counts as unchanged
  auto& cell = rows[1].m_cells[2];
  editor::RecordUndoStep(scene, rows);
  cell.m_motion.m_position.x = 999;
  editor::RecordUndoStep(scene, rows);

  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 999");
  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 102");
}

}  // namespace
}  // namespace editortest
