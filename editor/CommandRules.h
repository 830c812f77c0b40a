#pragma once
// Which of the main window's commands are enabled and which carry a check mark, so that menus and
// toolbar buttons can ask. The numbers are the commands' identifiers.
#include <cstdint>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

enum class Command : std::int32_t {
  New = 57600,
  Open = 57601,
  Save = 57603,
  SaveAs = 57604,
  Update = 32842,
  Import = 32783,
  WindowsExport = 32781,
  BrowserExportNivolux = 32848,
  BrowserExportKestrum = 32870,
  JavaExport = 32858,
  Exit = 57665,
  Undo = 57643,
  Redo = 57644,
  Cut = 57635,
  Copy = 57634,
  Paste = 57637,
  Delete = 32845,
  CutColumn = 32850,
  DuplicateColumn = 32852,
  RemoveModel = 32810,
  TranslateMode = 32774,
  RotateMode = 32775,
  ScaleMode = 32776,
  CameraGaze = 32792,
  First = 32797,
  Previous = 32807,
  Next = 32798,
  Run = 32902,
  BackColor = 32785,
  CameraReset = 32804,
  Settings = 32840,
  FontColor = 32856,
  Player1 = 32828,
  Player2 = 32829,
  Player3 = 32830,
  Player4 = 32831,
  Player5 = 32833,
  Player6 = 32854,
  Help = 32788,
  About = 57664,
};

// Undo / Redo: while there is a step to take. Cut, Copy, Paste, Delete: while the selected row is
// a row. Remove model: while a row other than the camera row is selected. Everything else: always.
bool IsEnabled(Command command, const scene::DOrezErodoz3O& scene, const scene::RowList& rows);

// Whether the command can carry a check mark at all (transform modes, camera gaze, player modes).
bool IsCheckable(Command command);
// The check mark: the transform mode in use, camera gaze on, the player mode in use.
bool IsChecked(Command command, const scene::DOrezErodoz3O& scene);

// The transform mode (0-2) or player mode (1-6) a command sets, -1 for other commands.
std::int32_t TransformModeOf(Command command);
std::int32_t PlayerModeOf(Command command);

}  // namespace editor
