/*
 * Creates the coordinate, timeline and animation panes for a document. They are returned in a
 * PaneSet whose closures let the main frame act on them without knowing the pane classes. The
 * timeline gets neighbour callbacks so that its changes reach the other two panes.
 */
#include "editor/shell/PaneFactory.h"

#include "editor/shell/panes/CAnimationView.h"
#include "editor/shell/panes/CCoordinateView.h"
#include "editor/shell/panes/CSettingDialog.h"
#include "editor/shell/timeline/CTimeLineCtrl.h"
#include "editor/shell/timeline/CTimeLineView.h"

namespace editor::shell {

PaneSet CreatePanes(QWidget* topRow, QWidget* bottomRow, DocumentHost& document) {
  // The story starts with the timeline pane's length and every axis enabled for drags.
  auto& scene = document.Scene();
  // These are set before any pane is constructed, so each pane starts from them.
  scene.m_frameCount = timeline::kPaneFrameCount;
  scene.m_axisEnabled.fill(true);
  auto* coordinate = new CCoordinateView(topRow, document);
  auto* timeline = new CTimeLineView(topRow, document);
  auto* animation = new CAnimationView(bottomRow, document);
  // The first callback reselects the current animation item; the second refreshes the coordinate
  // values.
  timeline->SetNeighbours([animation] { animation->SelectCurrentItem(); },
                          [coordinate] { coordinate->ShowSelectedValues(); });
  PaneSet set;
  set.coordinate = coordinate;
  set.timeline = timeline;
  set.animation = animation;
  set.panes = {coordinate, timeline, animation};
  set.repaintTimeline = [timeline] {
    timeline->update();
    // Both the pane widget and its inner control are repainted.
    timeline->Control()->Repaint();
  };
  set.selection = [timeline]() -> editor::BlockSelection& { return timeline->Selection(); };
  set.showSelectedValues = [coordinate] { coordinate->ShowSelectedValues(); };
  set.soundsReloaded = [animation] { animation->Rebuild(); };
  set.settingsDialog = [](QWidget* parent, const std::filesystem::path& folder,
                          const editor::SettingValues& current) -> std::optional<SettingValues> {
    CSettingDialog dialog(parent, folder, current);
    // Cancel gives nullopt; OK gives the dialog's values.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Values();
  };
  return set;
}

}  // namespace editor::shell
