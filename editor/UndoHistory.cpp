#include "editor/UndoHistory.h"

namespace editor {

void RecordUndoStep(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  for (auto& row : rows) {
    row.m_redo.clear();
    row.m_undo.push_back(row.m_cells);
  }
  scene.m_redoPositions.clear();
  scene.m_undoPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
}

namespace {

using Positions = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Moves one step from the `from` lists to the `to` lists; Undo and Redo are mirror images.
void Step(scene::DOrezErodoz3O& scene, scene::RowList& rows, Positions& fromPositions,
          Positions& toPositions, bool undo) {
  if (fromPositions.empty()) return;
  for (auto& row : rows) {
    auto& from = undo ? row.m_undo : row.m_redo;
    auto& to = undo ? row.m_redo : row.m_undo;
    to.push_back(row.m_cells);
    if (!from.empty()) {
      row.m_cells = std::move(from.back());
      from.pop_back();
    }
  }
  toPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
  scene.m_frame = fromPositions.back().first;
  scene.m_selectedRow = fromPositions.back().second;
  fromPositions.pop_back();
}

}  // namespace

void Undo(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  Step(scene, rows, scene.m_undoPositions, scene.m_redoPositions, true);
}

void Redo(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  Step(scene, rows, scene.m_redoPositions, scene.m_undoPositions, false);
}

void ExtendUndoLists(const scene::DOrezErodoz3O& scene, scene::CTimeLine& row) {
  const scene::CellList oneKey{scene::CTimeLineData::Key()};
  row.m_undo.resize(scene.m_undoPositions.size(), oneKey);
  row.m_redo.resize(scene.m_redoPositions.size(), oneKey);
}

}  // namespace editor
