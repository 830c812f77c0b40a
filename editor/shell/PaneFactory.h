#pragma once
// The three panes around the 3D view, made in one place: the coordinate pane, the timeline pane
// and the animation list, with the few calls the main frame makes on them.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "editor/BlockSelection.h"
#include "editor/SettingValues.h"
#include "editor/shell/CEditorPane.h"

namespace editor::shell {

struct PaneSet {
  QWidget* coordinate = nullptr;
  QWidget* timeline = nullptr;
  QWidget* animation = nullptr;
  // The same three as document panes, for the update hints.
  std::vector<CEditorPane*> panes;

  // The timeline pane repaints its grid.
  std::function<void()> repaintTimeline;
  // The timeline control's block selection.
  std::function<editor::BlockSelection&()> selection;
  // The coordinate pane shows the selected cell's values again.
  std::function<void()> showSelectedValues;
  // The sound bank was read again (the settings command): the animation list shows its sounds.
  std::function<void()> soundsReloaded;
  // The settings dialog over parent; the values entered on OK, nothing on Cancel.
  std::function<std::optional<editor::SettingValues>(QWidget* parent,
                                                     const std::filesystem::path& documentFolder,
                                                     const editor::SettingValues& current)>
      settingsDialog;
};

// Makes the panes as children of the given splitters (top row: coordinate, timeline; bottom
// row: animation list).
PaneSet CreatePanes(QWidget* topRow, QWidget* bottomRow, DocumentHost& document);

}  // namespace editor::shell
