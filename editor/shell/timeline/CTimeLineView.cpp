/*
 * Builds the timeline pane: it owns the grid state, creates the mouse rules over the scene, the
 * rows, the grid and the pane itself as their ports, and creates a child control that fills the
 * pane. The pane answers each port call by repainting or syncing the control, by calling the
 * neighbour callbacks given to SetNeighbours, by flagging or notifying the document, or by running
 * the words or script dialog modally.
 */
#include "editor/shell/timeline/CTimeLineView.h"

#include <QResizeEvent>

#include "editor/shell/panes/CJavaScriptDialog.h"
#include "editor/shell/panes/CWordsDialog.h"
#include "editor/shell/timeline/CTimeLineCtrl.h"
#include "scene/RowList.h"

namespace editor::shell {

CTimeLineView::CTimeLineView(QWidget* parent, DocumentHost& document)
    : QWidget(parent), m_document(document), m_scene(document.Scene()), m_rows(document.Rows()) {
  setObjectName(QStringLiteral("TimeLineView"));
  // TimeLinePorts is a private base, so the conversion to it can only be made inside the class.
  timeline::TimeLinePorts& ports = *this;
  // The mouse rules are made before the control, because the control keeps a reference to them.
  m_mouse = std::make_unique<timeline::TimeLineMouse>(m_scene, m_rows, m_grid, ports);
  m_control = new CTimeLineCtrl(this, m_scene, m_rows, m_grid, *m_mouse);
}

CTimeLineView::~CTimeLineView() = default;

void CTimeLineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The control is the pane's only content and is kept at the pane's full size.
  if (m_control) m_control->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CTimeLineView::OnUpdate(CEditorPane*, int) {
  scene::UpdateVisibility(m_scene, m_rows);
  m_control->UpdateScrollRanges();
  m_control->Repaint();
}

void CTimeLineView::RepaintGrid() { m_control->Repaint(); }
void CTimeLineView::ScrollBarsMoved() { m_control->SyncScrollBars(); }

// The control keeps the mouse from a press to its release on its own (an implicit grab), so the
// drag's moves and release reach the rules wherever the pointer goes.
void CTimeLineView::SetCapture(bool) {}

void CTimeLineView::SelectInAnimationList() {
  // Until SetNeighbours is called, the callbacks are empty and these calls do nothing.
  if (m_selectInAnimationList) m_selectInAnimationList();
}

void CTimeLineView::ShowSelectedValues() {
  if (m_showSelectedValues) m_showSelectedValues();
}

void CTimeLineView::SetModified() { m_document.SetModifiedFlag(true); }

void CTimeLineView::NotifySelectionChanged() {
  m_document.UpdateAllViews(this, kHintSelectionChanged);
}

std::optional<timeline::WordsValues> CTimeLineView::EditWords(const timeline::WordsValues& values) {
  CWordsDialog dialog(this, values);
  // Cancelling or closing the dialog gives nullopt; only OK returns the dialog's values.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

std::optional<std::u16string> CTimeLineView::EditScript(const std::u16string& script) {
  CJavaScriptDialog dialog(this, script);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Script();
}

}  // namespace editor::shell
