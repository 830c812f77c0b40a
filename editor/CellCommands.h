#pragma once
// The main window's commands on cells, frames, models and story settings, without a window.
//
// Every function acts on the process's scene and rows as given, and reports what the shell must
// do afterwards in a CommandEffect: refresh (ApplyFrameAnimations, repaint of the timeline,
// UpdateVisibility: see RefreshFrame) and mark the document modified.
//
// The cell commands act on the timeline's block selection when it is active, else on the selected
// cell (row m_selectedRow at frame m_frame); each clears the block selection when done. Cut, Paste,
// Delete and the column commands record one undo step first.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "editor/BlockSelection.h"
#include "editor/SettingValues.h"
#include "engine/audio/CAudio.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

struct CommandEffect {
  bool refresh = false;   // run the refresh (RefreshFrame plus the timeline's repaint)
  bool modified = false;  // mark the document modified
};

// The block clipboard of the main window: one list per copied row, each holding the copied frames
// in order. It lives as long as the main window, across new and opened documents.
struct BlockClipboard {
  std::vector<scene::CellList> rows;
  bool Empty() const { return rows.empty(); }
};

// The refresh after a command that changed the frame, the selected row or cells: the animations
// of the frame start and visibility follows it. (The timeline repaints itself in the shell.)
void RefreshFrame(scene::DOrezErodoz3O& scene, const scene::RowList& rows);

// Undo / Redo: one step back or forward (see UndoHistory.h). Always refreshes; modified only when
// there was a step.
CommandEffect UndoCommand(scene::DOrezErodoz3O& scene, scene::RowList& rows);
CommandEffect RedoCommand(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// The cell commands below mark the document modified whenever they record an undo step.
//
// Cut: an undo step; then the selected cell goes to m_clipCell (an empty default cell when the
// frame has none) and is removed from its row (later cells move up), and the block clipboard is
// emptied; or, with a block selection, the block's cells (missing frames as empty default cells)
// go to the block clipboard, one list per existing row, and are removed from their rows.
CommandEffect Cut(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                  BlockClipboard& clipboard);
// Copy: as Cut without the undo step and without removing anything; a block copy leaves
// m_clipCell as it was.
CommandEffect Copy(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                   BlockClipboard& clipboard);
// Paste: an undo step; with an empty block clipboard m_clipCell is inserted at m_frame of the
// selected row; else block row i is inserted from m_frame into row m_selectedRow + i when that row
// exists (block rows below the last row are dropped). Cells already there move later.
CommandEffect Paste(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection,
                    const BlockClipboard& clipboard);
// Delete: an undo step; the selected cell (or every cell of the block on existing rows and
// frames >= 0) becomes empty (kind 1), its list grown with empty cells when needed. The words,
// motion and sound of an emptied cell stay.
CommandEffect Delete(scene::DOrezErodoz3O& scene, scene::RowList& rows, BlockSelection& selection);
// Cut column: an undo step; the cell at m_frame is removed from every row.
CommandEffect CutColumn(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                        BlockSelection& selection);
// Duplicate column: an undo step; every row's cell at m_frame (or an empty default cell) is
// inserted at m_frame, so the column is there twice.
CommandEffect DuplicateColumn(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                              BlockSelection& selection);

// Frame navigation: First sets frame 0; Previous steps back unless the frame is 0 (then nothing
// happens and no refresh is asked for); Next steps forward without limit.
CommandEffect FirstFrame(scene::DOrezErodoz3O& scene);
CommandEffect PreviousFrame(scene::DOrezErodoz3O& scene);
CommandEffect NextFrame(scene::DOrezErodoz3O& scene);

// Remove model: only for 1 <= m_selectedRow < row count (the camera row stays). The model file
// entry, the model (graphics released) and the row with its undo history go; later ones move up.
// Every stored selected row >= the removed one in the undo and redo positions is lowered by one.
// No undo step; m_selectedRow keeps its value. When a model was removed the effect asks for the
// refresh and marks the document modified; the shell then repaints the timeline and the
// coordinate pane shows the selected values again.
CommandEffect RemoveModel(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// Transform mode 0 translate, 1 rotate, 2 scale; the shell then lets the coordinate pane show
// the selected values again.
void SetTransformMode(scene::DOrezErodoz3O& scene, std::int32_t mode);
// Camera gaze: toggles m_cameraGaze, then aims the free camera at the selection (FocusSelection).
void ToggleCameraGaze(scene::DOrezErodoz3O& scene, const scene::RowList& rows);
// Camera reset: the free camera goes back to its reset position.
void ResetCamera(scene::DOrezErodoz3O& scene);
// Player mode 1-6. The mode is stored in the document, so a change marks it modified.
CommandEffect SetPlayerMode(scene::DOrezErodoz3O& scene, std::int32_t mode);
// Background and font colours (0x00BBGGRR) after the colour dialog's OK (stored in the document:
// a change marks it modified). After the font colour the shell re-creates the renderer's text
// target.
CommandEffect SetBackColor(scene::DOrezErodoz3O& scene, scene::COLORREF color);
CommandEffect SetFontColor(scene::DOrezErodoz3O& scene, scene::COLORREF color);

// The values the settings command stores for what the dialog returned: move and fade times at
// least 1000, field of view and sound folder as entered, font size at least 10, near clip at
// least 0.001, far clip not below the near clip (else near clip + 10000).
SettingValues ClampSettings(const SettingValues& entered);
// The settings command after the dialog's OK: the clamped values are stored, and the sound bank
// is rebuilt from the document folder (empty for a document without a path) and the new sound
// folder. The shell then empties the animation list and reselects its item. The settings are
// stored in the document: a change marks it modified.
CommandEffect ApplySettings(
    const SettingValues& entered, const std::filesystem::path& documentFolder,
    scene::DOrezErodoz3O& scene, std::unique_ptr<engine::audio::CAudio>& audio,
    const engine::audio::OutputOpener& openOutput = engine::audio::AudioOutput::OpenDefault);

}  // namespace editor
