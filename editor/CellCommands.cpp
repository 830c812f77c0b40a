/*
 * Carries out the timeline, frame, model and settings commands on the scene and its rows. Each
 * cell command takes one of two paths. With an active block selection, Ordered turns it into a
 * Block with ascending bounds and CopyBlock fills the BlockClipboard. Without one, it works on the
 * single cell at m_selectedRow and m_frame through m_clipCell and empties the block clipboard,
 * which is how Paste later knows which source to use. Commands that change cells call
 * RecordUndoStep before touching any row and end in Finish, which clears the selection. Every
 * command returns a CommandEffect saying whether to refresh and whether the document changed.
 */
#include "editor/CellCommands.h"

#include <algorithm>

#include "editor/DocumentOpen.h"
#include "editor/UndoHistory.h"
#include "engine/camera/Picking.h"

namespace editor {

namespace {

using scene::CTimeLineData;

// The sign is tested first, because a negative row cast to size_t would become a huge index.
bool ValidRow(const scene::RowList& rows, std::int32_t row) {
  return row >= 0 && static_cast<std::size_t>(row) < rows.size();
}

// The block's rows and frames in ascending order; an end that was never set is the start.
struct Block {
  std::int32_t firstFrame, lastFrame, firstRow, lastRow;
};

// Example: start frame 8, row 3, with end frame 2 and end row still -1. The end row becomes 3,
// giving frames 2..8 and rows 3..3.
Block Ordered(const BlockSelection& selection) {
  const std::int32_t endFrame = selection.endFrame >= 0 ? selection.endFrame : selection.startFrame;
  const std::int32_t endRow = selection.endRow >= 0 ? selection.endRow : selection.startRow;
  return {std::min(selection.startFrame, endFrame), std::max(selection.startFrame, endFrame),
          std::min(selection.startRow, endRow), std::max(selection.startRow, endRow)};
}

// The existing rows of the block, in order.
std::int32_t LastExistingRow(const Block& block, const scene::RowList& rows) {
  // With 4 rows and lastRow 6 this gives 3. With no rows it gives -1, so the callers' row loops
  // run zero times.
  return std::min(block.lastRow, static_cast<std::int32_t>(rows.size()) - 1);
}

// Fills the block clipboard with the block's cells, one list per existing row.
void CopyBlock(const Block& block, const scene::RowList& rows, BlockClipboard& clipboard) {
  // Cleared first, so a block lying wholly below the last row leaves the clipboard empty, and
  // Paste then falls back to m_clipCell.
  clipboard.rows.clear();
  for (std::int32_t r = block.firstRow; r <= LastExistingRow(block, rows); ++r) {
    scene::CellList cells;
    cells.reserve(static_cast<std::size_t>(block.lastFrame - block.firstFrame + 1));
    for (std::int32_t f = block.firstFrame; f <= block.lastFrame; ++f) {
      // CellOrDefault supplies a default cell for frames that have none, so each list holds
      // exactly lastFrame - firstFrame + 1 cells.
      cells.push_back(rows[static_cast<std::size_t>(r)].CellOrDefault(f));
    }
    clipboard.rows.push_back(std::move(cells));
  }
}

// The end of every cell command: the block selection is gone and the views refresh.
CommandEffect Finish(BlockSelection& selection, bool modified) {
  selection.Clear();
  return {true, modified};
}

}  // namespace

void RefreshFrame(scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  scene::ApplyFrameAnimations(scene, rows);
  scene::UpdateVisibility(scene, rows);
}

CommandEffect UndoCommand(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  // Whether a step exists is read before Undo runs, so the modified flag reflects the state the
  // command started from.
  const bool step = !scene.m_undoPositions.empty();
  Undo(scene, rows);
  return {true, step};
}

CommandEffect RedoCommand(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  const bool step = !scene.m_redoPositions.empty();
  Redo(scene, rows);
  return {true, step};
}

CommandEffect Cut(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                  BlockClipboard& clipboard) {
  // The step is recorded before the single or block choice. Even a cut with no valid selected row
  // records a step and reports the document modified.
  RecordUndoStep(scene, rows);
  if (!selection.Active()) {
    if (ValidRow(rows, scene.m_selectedRow)) {
      auto& row = rows[static_cast<std::size_t>(scene.m_selectedRow)];
      scene.m_clipCell = row.CellOrDefault(scene.m_frame);
      row.RemoveCell(scene.m_frame);
      // Emptying the block clipboard makes the next Paste insert m_clipCell rather than an earlier
      // block.
      clipboard.rows.clear();
    }
    return Finish(selection, true);
  }
  const Block block = Ordered(selection);
  CopyBlock(block, rows, clipboard);
  for (std::int32_t r = block.firstRow; r <= LastExistingRow(block, rows); ++r) {
    for (std::int32_t f = block.firstFrame; f <= block.lastFrame; ++f) {
      // Each removal moves later cells up, so every pass removes at firstFrame. For frames 2..4,
      // three removals at frame 2 take out the original cells 2, 3 and 4.
      rows[static_cast<std::size_t>(r)].RemoveCell(block.firstFrame);
    }
  }
  return Finish(selection, true);
}

CommandEffect Copy(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                   BlockClipboard& clipboard) {
  if (!selection.Active()) {
    if (ValidRow(rows, scene.m_selectedRow)) {
      scene.m_clipCell =
          rows[static_cast<std::size_t>(scene.m_selectedRow)].CellOrDefault(scene.m_frame);
      clipboard.rows.clear();
    }
  } else {
    CopyBlock(Ordered(selection), rows, clipboard);
  }
  return Finish(selection, false);
}

CommandEffect Paste(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                    const BlockClipboard& clipboard) {
  RecordUndoStep(scene, rows);
  if (ValidRow(rows, scene.m_selectedRow)) {
    // An empty block clipboard means the last copy or cut was a single cell.
    if (clipboard.Empty()) {
      rows[static_cast<std::size_t>(scene.m_selectedRow)].InsertCell(scene.m_frame,
                                                                     scene.m_clipCell);
    } else {
      for (std::size_t i = 0; i < clipboard.rows.size(); ++i) {
        const std::size_t r = static_cast<std::size_t>(scene.m_selectedRow) + i;
        // Block rows are in ascending order, so once one falls past the last row all later ones
        // would too.
        if (r >= rows.size()) break;
        const auto& cells = clipboard.rows[i];
        for (std::size_t j = 0; j < cells.size(); ++j) {
          // Inserting at m_frame + j in increasing j keeps the copied order. Cells 0, 1, 2 land at
          // m_frame, m_frame + 1, m_frame + 2, ahead of the cells that were there.
          rows[r].InsertCell(scene.m_frame + static_cast<std::int32_t>(j), cells[j]);
        }
      }
    }
  }
  return Finish(selection, true);
}

namespace {

// The cell at frame becomes empty; its other fields stay.
void EmptyCell(scene::CTimeLine& row, std::int32_t frame) {
  // Negative frames are ignored. Otherwise the list is padded with default cells up to the index,
  // and only m_kind changes.
  if (frame < 0) return;
  const auto index = static_cast<std::size_t>(frame);
  if (row.m_cells.size() <= index) row.m_cells.resize(index + 1);
  row.m_cells[index].m_kind = scene::kEmptyCell;
}

}  // namespace

CommandEffect Delete(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection) {
  RecordUndoStep(scene, rows);
  if (!selection.Active()) {
    if (ValidRow(rows, scene.m_selectedRow)) {
      EmptyCell(rows[static_cast<std::size_t>(scene.m_selectedRow)], scene.m_frame);
    }
    return Finish(selection, true);
  }
  const Block block = Ordered(selection);
  for (std::int32_t r = block.firstRow; r <= LastExistingRow(block, rows); ++r) {
    // Frames below 0 in the block are skipped here rather than left to EmptyCell.
    for (std::int32_t f = std::max(block.firstFrame, 0); f <= block.lastFrame; ++f) {
      EmptyCell(rows[static_cast<std::size_t>(r)], f);
    }
  }
  return Finish(selection, true);
}

CommandEffect CutColumn(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                        BlockSelection& selection) {
  RecordUndoStep(scene, rows);
  for (auto& row : rows) row.RemoveCell(scene.m_frame);
  return Finish(selection, true);
}

CommandEffect DuplicateColumn(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                              BlockSelection& selection) {
  RecordUndoStep(scene, rows);
  for (auto& row : rows) {
    // The cell is held as its own copy before InsertCell changes the row it came from.
    const CTimeLineData cell = row.CellOrDefault(scene.m_frame);
    row.InsertCell(scene.m_frame, cell);
  }
  return Finish(selection, true);
}

CommandEffect FirstFrame(scene::DOrezErodoz3O& scene) {
  scene.m_frame = 0;
  return {true, false};
}

CommandEffect PreviousFrame(scene::DOrezErodoz3O& scene) {
  // An empty effect means neither a refresh nor a change at frame 0 or below.
  if (scene.m_frame <= 0) return {};
  --scene.m_frame;
  return {true, false};
}

CommandEffect NextFrame(scene::DOrezErodoz3O& scene) {
  ++scene.m_frame;
  return {true, false};
}

CommandEffect RemoveModel(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  const std::int32_t removed = scene.m_selectedRow;
  // Row 0 is the camera row and is never removed. Any out-of-range selection does nothing.
  if (removed < 1 || static_cast<std::size_t>(removed) >= rows.size()) return {};
  // The row goes with its undo and redo lists, the model with its graphics, and the model file.
  scene::RemoveRow(scene, rows, removed);
  // Positions recorded on the removed row or below it now name the row one higher.
  for (auto* positions : {&scene.m_undoPositions, &scene.m_redoPositions}) {
    for (auto& [frame, row] : *positions) {
      // Example: removing row 3 turns stored row 3 into 2 and row 5 into 4, and leaves row 2
      // alone.
      if (row >= removed) --row;
    }
  }
  return {true, true};
}

void SetTransformMode(scene::DOrezErodoz3O& scene, std::int32_t mode) {
  scene.m_transformMode = mode;
}

void ToggleCameraGaze(scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  scene.m_cameraGaze = !scene.m_cameraGaze;
  engine::FocusSelection(scene, rows);
}

void ResetCamera(scene::DOrezErodoz3O& scene) { scene.ResetViewCamera(); }

CommandEffect SetPlayerMode(scene::DOrezErodoz3O& scene, std::int32_t mode) {
  // The comparison comes before the assignment so that setting the current mode reports no change.
  // These setters never ask for a refresh.
  const bool changed = scene.m_playerMode != mode;
  scene.m_playerMode = mode;
  return {false, changed};
}

CommandEffect SetBackColor(scene::DOrezErodoz3O& scene, scene::COLORREF color) {
  const bool changed = scene.m_backColor != color;
  scene.m_backColor = color;
  return {false, changed};
}

CommandEffect SetFontColor(scene::DOrezErodoz3O& scene, scene::COLORREF color) {
  const bool changed = scene.m_fontColor != color;
  scene.m_fontColor = color;
  return {false, changed};
}

SettingValues ClampSettings(const SettingValues& entered) {
  SettingValues values = entered;
  // Times are clamped with max, so for example a fade time of 250 becomes 1000.
  values.cameraMoveTime = std::max(entered.cameraMoveTime, 1000);
  values.fadeTime = std::max(entered.fadeTime, 1000);
  // Written as "at least the floor, else the floor" so that a value that is not a number takes
  // the floor too.
  values.fontSize = entered.fontSize >= 10.0f ? entered.fontSize : 10.0f;
  values.nearClip = entered.nearClip >= 0.001f ? entered.nearClip : 0.001f;
  // The far clip is compared against the already clamped near clip. With near 0.5 and far 0.2 the
  // result is 10000.5.
  values.farClip =
      entered.farClip >= values.nearClip ? entered.farClip : values.nearClip + 10000.0f;
  return values;
}

CommandEffect ApplySettings(const SettingValues& entered,
                            const std::filesystem::path& documentFolder,
                            scene::DOrezErodoz3O& scene,
                            std::unique_ptr<engine::audio::CAudio>& audio,
                            const engine::audio::OutputOpener& openOutput) {
  // Taken before StoreSettings, and compared with the clamped values. Entering values that clamp
  // to the current ones reports no change.
  const SettingValues before = CurrentSettings(scene);
  const SettingValues values = ClampSettings(entered);
  StoreSettings(values, scene);
  // The sound bank is rebuilt on every call, whether or not any value changed.
  RefreshSoundBank(audio, documentFolder, scene.m_soundFolder, openOutput);
  return {false, before != values};
}

}  // namespace editor
