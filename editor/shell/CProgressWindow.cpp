#include "editor/shell/CProgressWindow.h"

#include <QVBoxLayout>

namespace editor {

CProgressWindow::CProgressWindow(QWidget* parent, int steps) : QDialog(parent) {
  setWindowTitle(QStringLiteral("書出し中"));
  setModal(true);
  m_progressBar = new QProgressBar(this);
  m_progressBar->setRange(0, steps);
  m_progressBar->setValue(0);
  m_progressBar->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_progressBar);
  // The window of 309 x 42 dialog units, a bar of 295 x 14.
  setFixedSize(464, 68);
  m_timer.setInterval(10);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

}  // namespace editor
