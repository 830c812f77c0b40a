#pragma once
// The script editor "スクリプトエディタ": the camera cell's per-frame script, one statement a line.
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace editor::shell {

class CJavaScriptDialog : public QDialog {
  Q_OBJECT

 public:
  CJavaScriptDialog(QWidget* parent, const std::u16string& script);
  // The edited text, lines separated by "\r\n" (the grid filters it).
  std::u16string Script() const;

 private:
  QPlainTextEdit* m_edit = nullptr;
};

}  // namespace editor::shell
