#pragma once
// The editor's commands by their identifiers: the numbers the menu, toolbar, keys and command
// rules all name a command by.
#include <cstdint>

namespace editor {

enum class Command : std::int32_t {
  // Stands for a separator in the menu and toolbar lists; no command has it.
  Separator = 0,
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
  VideoExport = 32880,
  RecentFiles = 57616,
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
  ToolBar = 59392,
  StatusBar = 59393,
  Help = 32788,
  About = 57664,
  NextPane = 57680,
  PreviousPane = 57681,
};

}  // namespace editor
