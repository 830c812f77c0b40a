#include "editor/shell/CVideoProgress.h"

#include <QVBoxLayout>

#include "platform/Messages.h"
#include "platform/Encoding.h"

namespace editor {

CVideoProgress::CVideoProgress(QWidget* parent, video::VideoRequest request)
    : QDialog(parent), m_request(std::move(request)) {
  setWindowTitle(QStringLiteral("書出し中"));
  setModal(true);
  m_progressBar = new QProgressBar(this);
  m_progressBar->setRange(0, 1000);
  m_progressBar->setValue(0);
  m_progressBar->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_progressBar);
  setFixedSize(464, 68);
  m_timer.setInterval(10);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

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
