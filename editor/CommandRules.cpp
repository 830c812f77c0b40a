/*
 * Answers the enable and check-mark questions for commands from the scene's undo and redo lists,
 * selected row and mode fields. The two mode mappings feed both IsCheckable and IsChecked, so only
 * a checkable command can be checked.
 */
#include "editor/CommandRules.h"

namespace editor {

bool IsEnabled(Command command, const scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  const std::int32_t selected = scene.m_selectedRow;
  // An index of -1, or one at or past rows.size(), does not count as a selected row.
  const bool rowSelected = selected >= 0 && static_cast<std::size_t>(selected) < rows.size();
  switch (command) {
    case Command::Undo: return !scene.m_undoPositions.empty();
    case Command::Redo: return !scene.m_redoPositions.empty();
    case Command::Cut:
    case Command::Copy:
    case Command::Paste:
    case Command::Delete: return rowSelected;
    // Row 0 is excluded, so with the camera row selected this stays disabled.
    case Command::RemoveModel: return rowSelected && selected >= 1;
    default: return true;
  }
}

std::int32_t TransformModeOf(Command command) {
  switch (command) {
    case Command::TranslateMode: return 0;
    case Command::RotateMode: return 1;
    case Command::ScaleMode: return 2;
    default: return -1;
  }
}

std::int32_t PlayerModeOf(Command command) {
  switch (command) {
    case Command::Player1: return 1;
    case Command::Player2: return 2;
    case Command::Player3: return 3;
    case Command::Player4: return 4;
    case Command::Player5: return 5;
    case Command::Player6: return 6;
    default: return -1;
  }
}

bool IsCheckable(Command command) {
  return command == Command::CameraGaze || TransformModeOf(command) >= 0 ||
         PlayerModeOf(command) >= 0;
}

bool IsChecked(Command command, const scene::DOrezErodoz3O& scene) {
  if (command == Command::CameraGaze) return scene.m_cameraGaze;
  // A mode of -1 means the command is not in that group, so the next test is tried.
  if (const std::int32_t mode = TransformModeOf(command); mode >= 0) {
    return scene.m_transformMode == mode;
  }
  if (const std::int32_t mode = PlayerModeOf(command); mode >= 0) {
    return scene.m_playerMode == mode;
  }
  return false;
}

}  // namespace editor
