#pragma once
// Which of the main window's commands are enabled and which carry a check mark, so that menus and
// toolbar buttons can ask.
#include <cstdint>

#include "editor/Command.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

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
