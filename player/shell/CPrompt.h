#pragma once
// The answer prompt: caption "記入してください", one line of text, OK and cancel.
#include <QDialog>

class QLineEdit;

class CPrompt : public QDialog {
 public:
  explicit CPrompt(QWidget* parent);
  void SetText(const QString& text);
  QString Text() const;

 private:
  QLineEdit* edit_;
};
