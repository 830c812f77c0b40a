#pragma once
// The progress window of a long export ("書出し中"): a bar without text in a fixed window of
// 309 x 42 dialog units, which the export's window moves on in Tick, every 10 ms once its
// timer runs.
#include <QDialog>
#include <QProgressBar>
#include <QTimer>

namespace editor {

class CProgressWindow : public QDialog {
 protected:
  // The bar runs from 0 to `steps`.
  CProgressWindow(QWidget* parent, int steps);

  virtual void Tick() = 0;

  QProgressBar* m_progressBar;
  QTimer m_timer;
};

}  // namespace editor
