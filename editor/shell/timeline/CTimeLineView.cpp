#include "editor/shell/timeline/CTimeLineView.h"

#include <QResizeEvent>

#include "editor/shell/panes/CAnimationView.h"
#include "editor/shell/panes/CCoordinateView.h"
#include "editor/shell/panes/CJavaScriptDialog.h"
#include "editor/shell/timeline/CTimeLineCtrl.h"
#include "editor/shell/panes/CWordsDialog.h"
#include "scene/Globals.h"

namespace editor::shell {

CTimeLineView::CTimeLineView(QWidget* parent, DocumentHost& document)
    : QWidget(parent), m_document(document) {
  setObjectName(QStringLiteral("TimeLineView"));
  timeline::TimeLinePorts& ports = *this;
  m_mouse =
      std::make_unique<timeline::TimeLineMouse>(scene::TheScene(), scene::TheRows(), m_grid, ports);
  m_control = new CTimeLineCtrl(this, m_grid, *m_mouse);
  scene::TheScene().m_frameCount = timeline::kPaneFrameCount;
}

CTimeLineView::~CTimeLineView() = default;

void CTimeLineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_control) m_control->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CTimeLineView::OnUpdate(CEditorPane*, int) {
  scene::UpdateVisibility(scene::TheScene(), scene::TheRows());
  m_control->UpdateScrollRanges();
  m_control->Repaint();
}

void CTimeLineView::RepaintGrid() { m_control->Repaint(); }
void CTimeLineView::ScrollBarsMoved() { m_control->SyncScrollBars(); }

// The control keeps the mouse from a press to its release on its own (an implicit grab), so the
// drag's moves and release reach the rules wherever the pointer goes.
void CTimeLineView::SetCapture(bool) {}

void CTimeLineView::SelectInAnimationList() {
  if (auto* list = CAnimationView::Current()) list->SelectCurrentItem();
}

void CTimeLineView::ShowSelectedValues() {
  if (auto* pane = CCoordinateView::Current()) pane->ShowSelectedValues();
}

void CTimeLineView::SetModified() { m_document.SetModifiedFlag(true); }

void CTimeLineView::NotifySelectionChanged() {
  m_document.UpdateAllViews(this, kHintSelectionChanged);
}

std::optional<timeline::WordsValues> CTimeLineView::EditWords(const timeline::WordsValues& values) {
  CWordsDialog dialog(this, values);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

std::optional<std::u16string> CTimeLineView::EditScript(const std::u16string& script) {
  CJavaScriptDialog dialog(this, script);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Script();
}

}  // namespace editor::shell
