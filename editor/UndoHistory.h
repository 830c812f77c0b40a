#pragma once
// The editor's undo history: every row's undo and redo lists of cell lists and the scene's lists
// of (frame, selected row) positions, kept in step.
//
// Each list entry is an immutable recorded state of the row's cells. A row whose cells did not
// change since the last step shares that step's state, and a changed row shares every chunk of
// frames that stayed the same, so a step that edits one cell costs one chunk, not the story.
#include <cstdint>
#include <vector>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

// Run before every edit of cells: empties every redo list, then records every row's cells and the
// current (frame, selected row).
void RecordUndoStep(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// Restores the last recorded step and makes the present state redoable. Nothing happens when
// there is no step. The caller refreshes the views either way.
void Undo(scene::DOrezErodoz3O& scene, scene::RowList& rows);
void Redo(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// For a row just added by an import: its undo and redo lists become as long as the scene's
// position lists, each entry one default key cell at frame 0.
void ExtendUndoLists(const scene::DOrezErodoz3O& scene, scene::CTimeLine& row);

// The row's present cells as a recorded state, sharing every unchanged chunk with the state
// recorded before (the recovery copy's snapshot takes its rows this way). The state never changes,
// whatever is done to the row afterwards.
scene::SharedCells RecordedState(scene::CTimeLine& row);

// Records every row's present cells as its state without making an undo step (run after an
// open), so that the first step and the first recovery copy share the cells instead of copying
// the whole story on the window's thread.
void RecordRowStates(scene::RowList& rows);

// The cells of a recorded state (empty for none), for inspection.
std::vector<scene::CTimeLineData> RecordedCells(const scene::SharedCells& state);

}  // namespace editor
