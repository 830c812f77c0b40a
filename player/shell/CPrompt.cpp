/*
 * Builds the modal answer prompt: one line edit named "answer" above a right-aligned row with OK,
 * the default button, which accepts, and cancel, which rejects. SetText and Text read and write
 * that edit directly.
 */
#include "player/shell/CPrompt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPrompt::CPrompt(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("記入してください"));
  setModal(true);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("answer"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  resize(460, 120);
}

void CPrompt::SetText(const QString& text) { edit_->setText(text); }
QString CPrompt::Text() const { return edit_->text(); }
