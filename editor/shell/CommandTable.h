#pragma once
// The editor's command table: every command's number, menu text, keys, status text and tooltip,
// the menu popups in order and the toolbar. Plain data, so that the frame builds its menus,
// toolbar and accelerators from one place and a test can read the same table.
#include <cstdint>
#include <span>
#include <string_view>

namespace editor::shell {

// Command numbers.
enum Command : int {
  kCmdNew = 57600,
  kCmdOpen = 57601,
  kCmdSave = 57603,
  kCmdSaveAs = 57604,
  kCmdUpdate = 32842,
  kCmdImport = 32783,
  kCmdWindowsExport = 32781,
  kCmdNivoluxExport = 32848,
  kCmdKestrumExport = 32870,
  kCmdJavaExport = 32858,
  kCmdVideoExport = 32880,
  kCmdRecentFiles = 57616,
  kCmdExit = 57665,
  kCmdUndo = 57643,
  kCmdRedo = 57644,
  kCmdCut = 57635,
  kCmdCopy = 57634,
  kCmdPaste = 57637,
  kCmdDelete = 32845,
  kCmdCutColumn = 32850,
  kCmdDuplicateColumn = 32852,
  kCmdRemoveModel = 32810,
  kCmdTranslate = 32774,
  kCmdRotate = 32775,
  kCmdScale = 32776,
  kCmdCameraGaze = 32792,
  kCmdFirst = 32797,
  kCmdPrevious = 32807,
  kCmdNext = 32798,
  kCmdRun = 32902,
  kCmdBackColor = 32785,
  kCmdCameraReset = 32804,
  kCmdSettings = 32840,
  kCmdFontColor = 32856,
  kCmdPlayer1 = 32828,
  kCmdPlayer2 = 32829,
  kCmdPlayer3 = 32830,
  kCmdPlayer4 = 32831,
  kCmdPlayer5 = 32833,
  kCmdPlayer6 = 32854,
  kCmdToolBar = 59392,
  kCmdStatusBar = 59393,
  kCmdHelp = 32788,
  kCmdAbout = 57664,
  kCmdNextPane = 57680,
  kCmdPreviousPane = 57681,
};

struct CommandInfo {
  int id;
  std::string_view menuText;  // with its mnemonic and, after a tab, the key shown
  // Up to two keys in Qt's portable key-sequence text; empty when the command has none.
  std::string_view key;
  std::string_view secondKey;
  // The prompt: status-bar text, and the tooltip after the line break (either may be empty).
  std::string_view prompt;
};

struct MenuPopup {
  std::string_view title;
  std::span<const int> commands;  // 0 stands for a separator
};

// Every command of the menu, in menu order.
std::span<const CommandInfo> Commands();
// The command's entry, or null.
const CommandInfo* FindCommand(int id);
// The eight popups of the menu bar, in order.
std::span<const MenuPopup> MenuPopups();

struct ToolbarButton {
  int id;  // 0 for a separator
  std::string_view label;
};
// The toolbar's 29 entries.
std::span<const ToolbarButton> ToolbarButtons();

// The status text (before the line break) and the tooltip (after it) of a prompt.
std::string_view StatusText(std::string_view prompt);
std::string_view TooltipText(std::string_view prompt);

}  // namespace editor::shell
