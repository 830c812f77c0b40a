#include "editor/shell/panes/CCoordinateView.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include "editor/panes/SelectedValues.h"
#include "editor/shell/panes/PaneLook.h"
#include "editor/shell/panes/PaneText.h"

namespace editor::shell {

CCoordinateView::CCoordinateView(QWidget* parent, DocumentHost& document)
    : QWidget(parent), m_document(document), m_scene(document.Scene()), m_rows(document.Rows()) {
  setObjectName(QStringLiteral("CoordinateView"));
  // Check boxes 1009-1011 beside edit boxes 1001, 1002, 1004: 7 and 25 dialog units from the
  // left, 24 units from row to row.
  auto* layout = new QGridLayout(this);
  const QSize margin = DialogUnits(*this, 7, 14);
  layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
  layout->setVerticalSpacing(DialogUnits(*this, 0, 8).height());
  const char* names[] = {"X", "Y", "Z"};
  const char* editNames[] = {"coordinateX", "coordinateY", "coordinateZ"};
  for (int axis = 0; axis < 3; ++axis) {
    m_axes[axis] = new QCheckBox(QString::fromLatin1(names[axis]), this);
    m_axes[axis]->setObjectName(QStringLiteral("axis") + QString::fromLatin1(names[axis]));
    m_edits[axis] = new QLineEdit(this);
    m_edits[axis]->setObjectName(QString::fromLatin1(editNames[axis]));
    m_edits[axis]->setMinimumWidth(DialogUnits(*this, 68, 0).width());
    m_edits[axis]->installEventFilter(this);
    connect(m_edits[axis], &QLineEdit::returnPressed, this, [this, axis] { TakeValue(axis); });
    layout->addWidget(m_axes[axis], axis, 0);
    layout->addWidget(m_edits[axis], axis, 1);
    connect(m_axes[axis], &QCheckBox::clicked, this, [this, axis] { OnAxis(axis); });
  }
  layout->setRowStretch(3, 1);
  for (int axis = 0; axis < 3; ++axis) {
    m_axes[axis]->setChecked(m_scene.m_axisEnabled[static_cast<std::size_t>(axis)]);
  }
}

void CCoordinateView::OnAxis(int axis) {
  auto& enabled = m_scene.m_axisEnabled[static_cast<std::size_t>(axis)];
  enabled = !enabled;
  m_axes[axis]->setChecked(enabled);
}

void CCoordinateView::ShowSelectedValues() {
  const auto values = panes::SelectedValues(m_scene, m_rows);
  const float components[] = {values ? values->x : 0, values ? values->y : 0,
                              values ? values->z : 0};
  for (int axis = 0; axis < 3; ++axis) {
    m_edits[axis]->setText(values ? ToQString(panes::FormatValue(components[axis])) : QString());
  }
}

// Every update may have moved the current cell or changed its values (an undo, a frame step, an
// open, a paste): the boxes always show the cell a typed value would go to.
void CCoordinateView::OnUpdate(CEditorPane*, int) { ShowSelectedValues(); }

void CCoordinateView::TakeValue(int axis) {
  QLineEdit* edit = m_edits[axis];
  if (!edit->isModified()) return;  // nothing typed since the values were shown
  // An emptied box holds no value to take: the cell keeps its own and the box shows it again.
  if (edit->text().trimmed().isEmpty()) {
    ShowSelectedValues();
    return;
  }
  const bool cellSelected = panes::SelectedValues(m_scene, m_rows).has_value();
  panes::TakeTypedValue(m_scene, m_rows, axis, FromQString(edit->text()));
  if (cellSelected) m_document.SetModifiedFlag(true);
  ShowSelectedValues();
}

// A key that one of the window's enabled commands carries, pressed with Ctrl or Alt.
bool CCoordinateView::IsWindowCommandKey(const QKeyEvent& key) const {
  if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const QKeySequence pressed(key.keyCombination());
  const auto actions = window()->findChildren<QAction*>();
  for (const QAction* action : actions) {
    if (!action->isEnabled()) continue;
    for (const QKeySequence& shortcut : action->shortcuts()) {
      if (shortcut.matches(pressed) == QKeySequence::ExactMatch) return true;
    }
  }
  return false;
}

bool CCoordinateView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      IsWindowCommandKey(*static_cast<QKeyEvent*>(event))) {
    // The box would claim keys like Ctrl+U (clear the line) or Ctrl+Z for its own editing; the
    // window's commands go first, and the typed text stays as it is.
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::FocusOut) {
    // A menu or popup opening, or another window becoming active, is no leaving of the box: the
    // value is taken when the focus moves on to another control of this window.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool leftForAControl = reason != Qt::PopupFocusReason &&
                                 reason != Qt::MenuBarFocusReason &&
                                 reason != Qt::ActiveWindowFocusReason;
    for (int axis = 0; axis < 3 && leftForAControl; ++axis) {
      if (watched == m_edits[axis]) TakeValue(axis);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace editor::shell
