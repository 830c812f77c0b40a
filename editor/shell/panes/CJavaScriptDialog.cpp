#include "editor/shell/panes/CJavaScriptDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/shell/panes/PaneLook.h"
#include "editor/shell/panes/PaneText.h"

namespace editor::shell {

CJavaScriptDialog::CJavaScriptDialog(QWidget* parent, const std::u16string& script)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("スクリプトエディタ"));
  setObjectName(QStringLiteral("JavaScriptDialog"));
  setModal(true);
  auto* label = new QLabel(
      QStringLiteral(
          "現在のフレームの3Dモデルに対して毎フレーム処理するJavaScriptを記述(必ず1行ごとに完結)"),
      this);
  // The box takes the return key as a line break; OK is reached with the mouse or Tab.
  m_edit = new QPlainTextEdit(this);
  m_edit->setObjectName(QStringLiteral("script"));
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control, as in every dialog box.
  m_edit->setTabChangesFocus(true);
  m_edit->setPlainText(ToEditLines(script));
  m_edit->setMinimumSize(DialogUnits(*this, 408, 89));

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(m_edit, 1);
  layout->addWidget(buttons);
  resize(DialogUnits(*this, 443, 171));
}

std::u16string CJavaScriptDialog::Script() const { return FromEditLines(m_edit->toPlainText()); }

}  // namespace editor::shell
