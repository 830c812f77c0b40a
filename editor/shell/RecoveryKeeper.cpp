#include "editor/shell/RecoveryKeeper.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "editor/RecoveryFolder.h"
#include "editor/RecoverySnapshot.h"
#include "editor/RecoveryTexts.h"
#include "editor/shell/CVarirerDoc.h"
#include "shell/QtPaths.h"
#include "shell/QtText.h"

namespace editor::shell {

namespace {

QString Q(std::u16string_view text) { return ToQString(std::u16string(text)); }

// The story's file name in a record, or the name of a story never saved.
QString StoryName(const editor::RecoveryRecord& record) {
  return record.story ? QFileInfo(ToQPath(*record.story)).fileName() : Q(editor::kUntitledName);
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(QMainWindow& window, CVarirerDoc& doc, std::chrono::seconds interval)
    : window_(window),
      doc_(doc),
      schedule_(interval),
      folder_(editor::RecoveryFolder()),
      self_(editor::CurrentProcess()) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { takeCopy(); });
  writer_ = std::make_unique<editor::RecoveryWriter>(
      folder_, editor::CopyFiles::Named(folder_, editor::NewCopyName()),
      [this](const editor::RecoveryWriter::Result& result) {
        // On the writer's thread: the window's thread shows the result.
        QMetaObject::invokeMethod(
            this, [this, result] { reported(result); }, Qt::QueuedConnection);
      });
}

// The writer finishes what was asked of it (a removal at a clean close) before the window goes.
RecoveryKeeper::~RecoveryKeeper() { writer_.reset(); }

void RecoveryKeeper::Edited(bool modified) {
  if (modified) {
    schedule_.Changed(editor::RecoverySchedule::Clock::now());
    arm();
    return;
  }
  schedule_.Clean();
  timer_.stop();
  if (ownCopy_) {
    writer_->Remove();
    ownCopy_ = false;
  }
}

void RecoveryKeeper::Closing() { Edited(false); }

void RecoveryKeeper::arm() {
  const auto due = schedule_.Due();
  if (!due || timer_.isActive()) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      *due - editor::RecoverySchedule::Clock::now());
  timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

editor::RecoveryRecord RecoveryKeeper::ownRecord() const {
  editor::RecoveryRecord record;
  if (!doc_.PathName().isEmpty()) record.story = ToPath(doc_.PathName());
  record.writer = self_;
  return record;
}

void RecoveryKeeper::takeCopy() {
  if (!schedule_.TakeDue(editor::RecoverySchedule::Clock::now())) {
    arm();
    return;
  }
  // The snapshot is all the window's thread does: the rows' unchanged cells are shared, not
  // copied, and the writing happens on the writer's thread.
  writer_->Write(editor::TakeRecoverySnapshot(doc_.Scene(), doc_.Rows()), ownRecord());
  ownCopy_ = true;
}

void RecoveryKeeper::reported(const editor::RecoveryWriter::Result& result) {
  if (result.written) {
    failureShown_ = false;
    return;
  }
  if (failureShown_) return;
  failureShown_ = true;
  window_.statusBar()->showMessage(Q(editor::kRecoveryWriteFailedText) +
                                   QString::fromStdString(result.error));
}

void RecoveryKeeper::OfferLater() {
  QMetaObject::invokeMethod(
      this, [this] { offer(); }, Qt::QueuedConnection);
}

void RecoveryKeeper::offer() {
  // A question box runs events of its own: an offer asked for meanwhile waits for this one.
  if (offering_ || folder_.empty()) return;
  offering_ = true;
  const editor::LeftCopies left = editor::FindLeftCopies(folder_);
  if (!left.bad.empty()) reportUnreadable(left.bad);
  for (const editor::LeftCopy& copy : left.readable) {
    if (later_.count(copy.files.copy) != 0) continue;
    if (ask(copy)) break;
  }
  offering_ = false;
}

bool RecoveryKeeper::ask(const editor::LeftCopy& copy) {
  const QString name = StoryName(copy.record);
  const QString time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(copy.record.written))
                           .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                  Q(editor::kRecoveryQuestion), QMessageBox::NoButton, &window_);
  box.setInformativeText(Q(editor::kRecoveryDetail).arg(name, time));
  QPushButton* restoreButton = box.addButton(Q(editor::kRestoreButton), QMessageBox::AcceptRole);
  QPushButton* discardButton =
      box.addButton(Q(editor::kDiscardButton), QMessageBox::DestructiveRole);
  QPushButton* laterButton = box.addButton(Q(editor::kLaterButton), QMessageBox::RejectRole);
  box.setDefaultButton(restoreButton);
  box.setEscapeButton(laterButton);
  box.exec();
  if (box.clickedButton() == restoreButton) {
    // The story in hand may have changes of its own (an open's question was answered already).
    if (!doc_.SaveModified()) {
      later_.insert(copy.files.copy);
      return false;
    }
    restore(copy);
    return true;
  }
  if (box.clickedButton() == discardButton) {
    editor::RemoveCopy(copy.files);
  } else {
    later_.insert(copy.files.copy);
  }
  return false;
}

void RecoveryKeeper::restore(const editor::LeftCopy& copy) {
  const QString story = copy.record.story ? ToQPath(*copy.record.story) : QString();
  if (!doc_.OnRestoreDocument(ToQPath(copy.files.copy), story)) {
    std::string error;
    editor::KeepAside(folder_, copy.files, error);
    return;
  }
  // The copy becomes this editor's own: another editor started now leaves it alone, and the next
  // copy of the restored story replaces it. Work this writer was asked for goes first (a removal
  // asked when the story before was opened must not take the copy taken over).
  writer_->Wait();
  editor::RecoveryRecord record = ownRecord();
  record.written = copy.record.written;
  if (editor::TakeOver(copy.files, writer_->Files(), record)) ownCopy_ = true;
}

void RecoveryKeeper::reportUnreadable(const std::vector<editor::BadCopy>& bad) {
  QString text = Q(editor::kRecoveryUnreadableText);
  for (const editor::BadCopy& copy : bad) {
    std::string error;
    std::filesystem::path kept = editor::KeepAside(folder_, copy.files, error);
    if (kept.empty()) kept = copy.files.copy;
    text += QStringLiteral("\n");
    if (copy.record) {
      text += QStringLiteral("\n") + Q(editor::kRecoveryStoryName).arg(StoryName(*copy.record));
    }
    text += QStringLiteral("\n") + ToQPath(kept) + QStringLiteral("\n") +
            QString::fromStdString(copy.reason);
    if (!error.empty()) text += QStringLiteral("\n") + QString::fromStdString(error);
  }
  QMessageBox::warning(&window_, QApplication::applicationDisplayName(), text);
}

}  // namespace editor::shell
