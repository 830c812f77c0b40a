#include "editor/shell/CVideoProgress.h"

#include "platform/Encoding.h"
#include "platform/Messages.h"

namespace editor {

CVideoProgress::CVideoProgress(QWidget* parent, video::VideoRequest request)
    : CProgressWindow(parent, 1000), m_request(std::move(request)) {}

CVideoProgress::~CVideoProgress() {
  m_timer.stop();
  m_cancel = true;
  Join();
}

void CVideoProgress::Join() {
  if (m_worker.joinable()) m_worker.join();
}

int CVideoProgress::exec() {
  m_timer.start();
  m_worker = std::thread([this] {
    m_outcome = video::WriteStoryVideo(
        m_request, [this](const video::VideoProgress& p) { m_fraction = p.fraction; }, m_cancel,
        [](const std::string& note) { platform::DebugOutput(platform::FromUtf8(note + "\n")); });
    m_done = true;
  });
  return QDialog::exec();
}

void CVideoProgress::Tick() {
  m_progressBar->setValue(static_cast<int>(m_fraction.load() * 1000));
  if (m_done.load()) {
    m_timer.stop();
    Join();
    if (m_outcome.written) {
      accept();
    } else {
      QDialog::reject();
    }
  }
}

void CVideoProgress::reject() {
  m_timer.stop();
  m_cancel = true;
  Join();
  QDialog::reject();
}

}  // namespace editor
