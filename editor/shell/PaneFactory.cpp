#include "editor/shell/PaneFactory.h"

#if __has_include("editor/shell/panes/CTimeLineView.h") && defined(VARIRER_HAVE_PANES)
#include "editor/shell/panes/CAnimationView.h"
#include "editor/shell/panes/CCoordinateView.h"
#include "editor/shell/panes/CSettingDialog.h"
#include "editor/shell/panes/CTimeLineView.h"
#define VARIRER_REAL_PANES 1
#else
#include <QLabel>
#include <QVBoxLayout>
#endif

namespace editor::shell {

#ifdef VARIRER_REAL_PANES

PaneSet CreatePanes(QWidget* topRow, QWidget* bottomRow, DocumentHost& document) {
  auto* coordinate = new CCoordinateView(topRow, document);
  auto* timeline = new CTimeLineView(topRow, document);
  auto* animation = new CAnimationView(bottomRow, document);
  PaneSet set;
  set.coordinate = coordinate;
  set.timeline = timeline;
  set.animation = animation;
  set.panes = {coordinate, timeline, animation};
  set.selection = [timeline]() -> editor::BlockSelection& { return timeline->Selection(); };
  set.showSelectedValues = [coordinate] { coordinate->ShowSelectedValues(); };
  set.clearAndReselect = [animation] { animation->ClearAndReselect(); };
  set.settingsDialog = [](QWidget* parent, const std::filesystem::path& folder,
                          const editor::SettingValues& current) -> std::optional<SettingValues> {
    CSettingDialog dialog(parent, folder, current);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Values();
  };
  return set;
}

#else

namespace {

// A pane that only names itself, for builds without the pane library.
class CNamedPane : public QWidget, public CEditorPane {
 public:
  CNamedPane(QWidget* parent, const QString& name) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(name, this));
    setFocusPolicy(Qt::StrongFocus);
  }
  void OnUpdate(CEditorPane*, int) override { update(); }
};

}  // namespace

PaneSet CreatePanes(QWidget* topRow, QWidget* bottomRow, DocumentHost&) {
  auto* coordinate = new CNamedPane(topRow, QStringLiteral("CCoordinateView"));
  auto* timeline = new CNamedPane(topRow, QStringLiteral("CTimeLineView"));
  auto* animation = new CNamedPane(bottomRow, QStringLiteral("CAnimationView"));
  PaneSet set;
  set.coordinate = coordinate;
  set.timeline = timeline;
  set.animation = animation;
  set.panes = {coordinate, timeline, animation};
  static editor::BlockSelection none;
  set.selection = []() -> editor::BlockSelection& { return none; };
  set.showSelectedValues = [] {};
  set.clearAndReselect = [] {};
  set.settingsDialog = [](QWidget*, const std::filesystem::path&,
                          const editor::SettingValues&) -> std::optional<SettingValues> {
    return std::nullopt;
  };
  return set;
}

#endif

}  // namespace editor::shell
