#pragma once
// What the timeline's mouse rules reach outside the scene: the control's repaint and scroll bars,
// the mouse capture, the two neighbouring panes, the document and the two dialogs. The Qt pane
// implements it; tests record the calls.
#include <optional>
#include <string>

#include "editor/timeline/BalloonCell.h"

namespace editor::timeline {

class TimeLinePorts {
 public:
  virtual ~TimeLinePorts() = default;
  virtual void RepaintGrid() = 0;
  // The first visible row changed (the wheel): the vertical scroll bar follows.
  virtual void ScrollBarsMoved() = 0;
  virtual void SetCapture(bool captured) = 0;
  // The animation list selects the cell's animation or sound.
  virtual void SelectInAnimationList() = 0;
  // The coordinate pane shows the selected cell's values again.
  virtual void ShowSelectedValues() = 0;
  virtual void SetModified() = 0;
  // Every other pane hears that the selection or a cell changed.
  virtual void NotifySelectionChanged() = 0;
  // The modal dialogs; nullopt when cancelled.
  virtual std::optional<WordsValues> EditWords(const WordsValues& values) = 0;
  virtual std::optional<std::u16string> EditScript(const std::u16string& script) = 0;
};

}  // namespace editor::timeline
