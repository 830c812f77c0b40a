#include "editor/UndoHistory.h"

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

using scene::CellSnapshot;
using scene::CTimeLineData;
using scene::SharedCells;

// Exact equality of two cells, every field included (the motion bit for bit, so that restoring
// a state gives back exactly the bits it had).
bool SameCell(const CTimeLineData& a, const CTimeLineData& b) {
  return a.m_kind == b.m_kind &&
         std::memcmp(&a.m_motion, &b.m_motion, sizeof(scene::CMotion)) == 0 &&
         a.m_skipMode == b.m_skipMode && a.m_targetFrame == b.m_targetFrame &&
         a.m_loop == b.m_loop && a.m_cameraAction == b.m_cameraAction && a.m_words == b.m_words &&
         a.m_animation == b.m_animation && a.m_sound == b.m_sound &&
         a.m_tickValue == b.m_tickValue && a.m_typedAnswer == b.m_typedAnswer;
}

bool SameCells(const CTimeLineData* cells, const CellSnapshot::Chunk& chunk, std::size_t count) {
  if (chunk.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!SameCell(cells[i], chunk[i])) return false;
  }
  return true;
}

// The recorded state of the row's present cells. When they equal the state last recorded, that
// state itself; otherwise a new state that shares every unchanged chunk of it. Only rows whose
// cells were handed out for writing are compared; the others cost nothing. A look that is no
// step (step false) leaves the row's write mark for the steps to take.
SharedCells Record(scene::CTimeLine& row, bool step = true) {
  // A row nothing could have written to since the last two steps still holds the recorded state.
  const bool touched = step ? row.m_cells.TakeTouched() : row.m_cells.MayHaveChanged();
  if (!touched && row.m_recorded) return row.m_recorded;
  const scene::CellList& cells = row.m_cells;
  const std::size_t n = cells.size();
  const std::size_t chunkCount = (n + CellSnapshot::kChunkCells - 1) / CellSnapshot::kChunkCells;
  const CellSnapshot* previous = row.m_recorded.get();

  auto chunkAt = [&](std::size_t c) {
    const std::size_t first = c * CellSnapshot::kChunkCells;
    return std::pair{cells.data() + first, std::min(CellSnapshot::kChunkCells, n - first)};
  };
  auto previousMatches = [&](std::size_t c) {
    if (!previous || c >= previous->m_chunks.size()) return false;
    const auto [first, count] = chunkAt(c);
    return SameCells(first, *previous->m_chunks[c], count);
  };

  if (previous && previous->m_size == n) {
    std::size_t c = 0;
    while (c < chunkCount && previousMatches(c)) ++c;
    if (c == chunkCount) return row.m_recorded;
  }

  auto state = std::make_shared<CellSnapshot>();
  state->m_size = n;
  state->m_chunks.reserve(chunkCount);
  for (std::size_t c = 0; c < chunkCount; ++c) {
    if (previousMatches(c)) {
      state->m_chunks.push_back(previous->m_chunks[c]);
    } else {
      const auto [first, count] = chunkAt(c);
      state->m_chunks.push_back(std::make_shared<const CellSnapshot::Chunk>(first, first + count));
    }
  }
  row.m_recorded = state;
  return row.m_recorded;
}

// Makes the row's cells the given state. A row already holding it is left alone.
void Restore(scene::CTimeLine& row, const SharedCells& state) {
  if (state == row.m_recorded) return;
  row.m_cells.clear();
  row.m_cells.reserve(state->m_size);
  for (const auto& chunk : state->m_chunks) {
    row.m_cells.insert(row.m_cells.cend(), chunk->begin(), chunk->end());
  }
  row.m_cells.ForgetTouch();
  row.m_recorded = state;
}

using Positions = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Moves one step from the `from` lists to the `to` lists; Undo and Redo are mirror images.
void Step(scene::DOrezErodoz3O& scene, scene::RowList& rows, Positions& fromPositions,
          Positions& toPositions, bool undo) {
  if (fromPositions.empty()) return;
  for (auto& row : rows) {
    auto& from = undo ? row.m_undo : row.m_redo;
    auto& to = undo ? row.m_redo : row.m_undo;
    to.push_back(Record(row));
    if (!from.empty()) {
      SharedCells state = std::move(from.back());
      from.pop_back();
      Restore(row, state);
    }
  }
  toPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
  scene.m_frame = fromPositions.back().first;
  scene.m_selectedRow = fromPositions.back().second;
  fromPositions.pop_back();
}

}  // namespace

void RecordUndoStep(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  for (auto& row : rows) {
    row.m_redo.clear();
    row.m_undo.push_back(Record(row));
  }
  scene.m_redoPositions.clear();
  scene.m_undoPositions.emplace_back(scene.m_frame, scene.m_selectedRow);
}

void Undo(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  Step(scene, rows, scene.m_undoPositions, scene.m_redoPositions, true);
}

void Redo(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  Step(scene, rows, scene.m_redoPositions, scene.m_undoPositions, false);
}

void ExtendUndoLists(const scene::DOrezErodoz3O& scene, scene::CTimeLine& row) {
  auto oneKey = std::make_shared<CellSnapshot>();
  oneKey->m_size = 1;
  oneKey->m_chunks.push_back(
      std::make_shared<const CellSnapshot::Chunk>(1, scene::CTimeLineData::Key()));
  const SharedCells state = std::move(oneKey);
  row.m_undo.resize(scene.m_undoPositions.size(), state);
  row.m_redo.resize(scene.m_redoPositions.size(), state);
}

scene::SharedCells RecordedState(scene::CTimeLine& row) { return Record(row, false); }

void RecordRowStates(scene::RowList& rows) {
  for (auto& row : rows) Record(row, false);
}

std::vector<scene::CTimeLineData> RecordedCells(const scene::SharedCells& state) {
  std::vector<scene::CTimeLineData> cells;
  if (!state) return cells;
  cells.reserve(state->m_size);
  for (const auto& chunk : state->m_chunks) cells.insert(cells.end(), chunk->begin(), chunk->end());
  return cells;
}

}  // namespace editor
