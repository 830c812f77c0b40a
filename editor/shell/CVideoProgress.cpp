/*
 * Runs WriteStoryVideo on a worker thread while the window's timer polls. The worker's progress
 * callback stores frames, elapsed seconds and fraction in atomics, and Tick reads them into the
 * bar and the status line. Once the worker sets m_done, Tick joins it and closes with accept or
 * reject, according to the outcome. Cancel, Esc and the destructor all set m_cancel and join, so
 * the worker never outlives the object it captures.
 */
#include "editor/shell/CVideoProgress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Encoding.h"
#include "platform/Messages.h"

namespace editor {

namespace {

// "3分20秒" or "45秒".
QString Duration(double seconds) {
  // Negative time counts as 0, and parts of a second round up: 200.2 seconds gives 201, shown as 3
  // minutes 21 seconds.
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60) return QStringLiteral("%1秒").arg(whole);
  return QStringLiteral("%1分%2秒").arg(whole / 60).arg(whole % 60);
}

// The line under the bar: the frame written, of about how many the whole story makes at this
// pace, and the time left, once enough of the story is done to say.
QString StatusLine(std::int64_t frames, double fraction, double wallSeconds) {
  // Before the first frame only the preparing text is shown.
  if (frames <= 0) return QStringLiteral("準備中…");
  QString line = QStringLiteral("%1 フレーム目").arg(frames);
  // The estimate appears only from 1% up to just before the end. With 300 frames at fraction 0.25
  // after 20 s, the total is 300 / 0.25 = 1200 and the time left is 20 × 0.75 / 0.25 = 60 s.
  if (fraction >= 0.01 && fraction < 1) {
    const auto total = static_cast<long long>(std::llround(static_cast<double>(frames) / fraction));
    line = QStringLiteral("%1 / 約 %2 フレーム　残り約 %3")
               .arg(frames)
               .arg(total)
               .arg(Duration(wallSeconds * (1 - fraction) / fraction));
  }
  return line;
}

}  // namespace

CVideoProgress::CVideoProgress(QWidget* parent, video::VideoRequest request)
    : CProgressWindow(parent, 1000), m_request(std::move(request)) {
  // Relies on the progress window's layout being a QVBoxLayout; the status line goes above
  // everything already in it.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  m_status = new QLabel(StatusLine(0, 0, 0), this);
  m_status->setObjectName(QStringLiteral("videoStatus"));
  layout->insertWidget(0, m_status);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel =
      buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("videoCancel"));
  // Goes through this class's reject, so the button stops the render rather than only closing the
  // window.
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  layout->addWidget(buttons);
  // The bar's window grows by the line and the button.
  setFixedSize(width(), layout->sizeHint().height());
}

CVideoProgress::~CVideoProgress() {
  // The timer stops, and the worker is told to cancel and is joined before the members it captures
  // are destroyed.
  m_timer.stop();
  m_cancel = true;
  Join();
}

void CVideoProgress::Join() {
  if (m_worker.joinable()) m_worker.join();
}

int CVideoProgress::exec() {
  m_timer.start();
  // The timer starts before the worker. QDialog::exec then runs the event loop until Tick or
  // reject closes the dialog.
  m_worker = std::thread([this] {
    m_outcome = video::WriteStoryVideo(
        m_request,
        [this](const video::VideoProgress& p) {
          m_frames = p.frames;
          m_wallSeconds = p.wallSeconds;
          m_fraction = p.fraction;
        },
        m_cancel,
        [](const std::string& note) { platform::DebugOutput(platform::FromUtf8(note + "\n")); });
    // Set only after m_outcome is written; Tick reads the outcome only after seeing this flag and
    // joining.
    m_done = true;
  });
  return QDialog::exec();
}

void CVideoProgress::Tick() {
  const double fraction = m_fraction.load();
  // A fraction of 0.25 sets the bar to 250.
  m_progressBar->setValue(static_cast<int>(fraction * 1000));
  m_status->setText(StatusLine(m_frames.load(), fraction, m_wallSeconds.load()));
  if (m_done.load()) {
    m_timer.stop();
    Join();
    if (m_outcome.written) {
      accept();
    } else {
      // The base reject is called directly: the worker has already finished, so there is nothing
      // to cancel.
      QDialog::reject();
    }
  }
}

void CVideoProgress::reject() {
  m_timer.stop();
  // Join blocks the window's thread until the worker returns after seeing m_cancel; only then does
  // the dialog close.
  m_cancel = true;
  Join();
  QDialog::reject();
}

}  // namespace editor
