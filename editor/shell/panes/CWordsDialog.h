#pragma once
// The words dialog "台詞入力ダイアログ": a balloon cell's words, what a click on the balloon does
// (with the target frame for 指定したフレーム) and how the camera move starts.
#include <QDialog>

#include "editor/timeline/BalloonCell.h"

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

namespace editor::shell {

class CWordsDialog : public QDialog {
  Q_OBJECT

 public:
  CWordsDialog(QWidget* parent, const timeline::WordsValues& values);
  // The values taken by OK.
  const timeline::WordsValues& Values() const { return m_values; }

  void accept() override;

 private:
  void OnSkipMode(int mode);

  timeline::WordsValues m_values;
  QPlainTextEdit* m_words = nullptr;
  QLineEdit* m_targetFrame = nullptr;
  QButtonGroup* m_skipModes = nullptr;
  QButtonGroup* m_cameraActions = nullptr;
};

}  // namespace editor::shell
