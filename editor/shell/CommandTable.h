#pragma once
// The editor's command table: every command's number, menu text, keys, status text and tooltip,
// the menu popups in order and the toolbar. Plain data, so that the frame builds its menus,
// toolbar and accelerators from one place and a test can read the same table.
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/Command.h"

namespace editor::shell {

struct CommandInfo {
  Command id;
  std::string_view menuText;  // with its mnemonic and, after a tab, the key shown
  // Up to two keys in Qt's portable key-sequence text; empty when the command has none.
  std::string_view key;
  std::string_view secondKey;
  // The prompt: status-bar text, and the tooltip after the line break (either may be empty).
  std::string_view prompt;
};

struct MenuPopup {
  std::string_view title;
  std::span<const Command> commands;  // with Command::Separator between groups
};

// Every command of the menu, in menu order.
std::span<const CommandInfo> Commands();
// The command's entry, or null.
const CommandInfo* FindCommand(Command id);
// The eight popups of the menu bar, in order.
std::span<const MenuPopup> MenuPopups();

struct ToolbarButton {
  Command id;  // Command::Separator for a separator
  std::string_view label;
};
// The toolbar's 29 entries.
std::span<const ToolbarButton> ToolbarButtons();

// The status text (before the line break) and the tooltip (after it) of a prompt.
std::string_view StatusText(std::string_view prompt);
std::string_view TooltipText(std::string_view prompt);

}  // namespace editor::shell
