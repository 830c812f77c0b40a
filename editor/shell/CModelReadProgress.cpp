#include "editor/shell/CModelReadProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Encoding.h"
#include "shell/QtPaths.h"

namespace editor {

namespace {

// A read that ends within this time shows no window (a small model, the camera).
constexpr std::chrono::milliseconds kQuietRead{250};
constexpr int kSteps = 1000;

}  // namespace

CModelReadProgress::CModelReadProgress(QWidget* parent, std::vector<std::filesystem::path> files,
                                       Finish finish)
    : QDialog(parent), files_(std::move(files)), finish_(std::move(finish)) {
  setWindowTitle(QStringLiteral("モデル読み込み中"));
  setModal(true);
  name_ = new QLabel(this);
  name_->setTextFormat(Qt::PlainText);
  count_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

  auto* line = new QHBoxLayout;
  line->addWidget(name_, 1);
  line->addWidget(count_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  // As wide as the export's progress window.
  setFixedWidth(464);

  timer_.setInterval(30);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

CModelReadProgress::~CModelReadProgress() {
  timer_.stop();
  if (read_) read_->control.cancel = true;
  if (worker_.joinable()) worker_.join();
}

void CModelReadProgress::Start() {
  const std::filesystem::path& file = files_[index_];
  name_->setText(ToQPath(file.filename()));
  count_->setText(files_.size() > 1
                      ? QStringLiteral("%1 / %2").arg(index_ + 1).arg(files_.size())
                      : QString());
  // A moving bar until the reader tells how far it has come.
  bar_->setRange(0, 0);
  read_ = std::make_unique<Read>();
  Read* read = read_.get();
  read->control.progress = [read](double fraction, std::string_view) {
    read->fraction = fraction;
  };
  worker_ = std::thread([read, path = platform::FromUtf8(file.string())] {
    importer::ModelReadResult result;
    try {
      result = importer::ReadModelData(path, read->data, &read->control);
    } catch (const std::bad_alloc&) {
      result = {importer::ModelReadStatus::OutOfMemory, {}};
    }
    std::lock_guard<std::mutex> lock(read->mutex);
    read->result = std::move(result);
    read->done = true;
    read->ended.notify_all();
  });
}

bool CModelReadProgress::WaitForRead(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(read_->mutex);
  return read_->ended.wait_for(lock, timeout, [this] { return read_->done; });
}

bool CModelReadProgress::Collect() {
  worker_.join();
  std::unique_ptr<Read> read = std::move(read_);
  if (cancelled_) read->result = {importer::ModelReadStatus::Cancelled, {}};
  const bool goOn = finish_(index_, read->result, std::move(read->data));
  if (!goOn || cancelled_ || ++index_ >= files_.size()) return false;
  Start();
  return true;
}

void CModelReadProgress::Run() {
  if (files_.empty()) return;
  Start();
  while (WaitForRead(kQuietRead)) {
    if (!Collect()) return;
  }
  timer_.start();
  exec();
}

void CModelReadProgress::Tick() {
  if (!read_) return;
  // The bar keeps moving until the reader has come some way: a reader may tell nothing between
  // its start and the end of a long stage.
  const double fraction = read_->fraction;
  if (fraction > 0) {
    if (bar_->maximum() != kSteps) bar_->setRange(0, kSteps);
    bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kSteps));
  }
  if (!WaitForRead(std::chrono::milliseconds(0))) return;
  if (Collect()) return;
  timer_.stop();
  done(cancelled_ ? QDialog::Rejected : QDialog::Accepted);
}

void CModelReadProgress::reject() {
  // The window stays until the reader has stopped: the worker still holds the read.
  if (cancelled_ || !read_) return;
  cancelled_ = true;
  read_->control.cancel = true;
  cancel_->setEnabled(false);
}

}  // namespace editor
