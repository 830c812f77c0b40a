#pragma once
// The editor's recovery copy on the window's side: the timer that takes a snapshot of the story
// once a copy is due, the hand-off to the writer thread, the status bar message when the copy
// cannot be written, and the question that offers back the copies of editors that ended.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <set>

#include "editor/RecoveryCopies.h"
#include "editor/RecoverySchedule.h"
#include "editor/RecoveryWriter.h"

class QMainWindow;

namespace editor::shell {

class CVarirerDoc;

class RecoveryKeeper : public QObject {
 public:
  // interval 0 takes no copies; copies of editors that ended are offered all the same.
  RecoveryKeeper(QMainWindow& window, CVarirerDoc& doc, std::chrono::seconds interval);
  ~RecoveryKeeper() override;

  // The document's modified mark was set (true: an edit) or the story is as its file (false).
  void Edited(bool modified);
  // The editor closes cleanly: the copy goes.
  void Closing();
  // Looks for copies of editors that ended and offers each, once the events in hand are done.
  void OfferLater();

 private:
  void arm();
  void takeCopy();
  void reported(const editor::RecoveryWriter::Result& result);
  void offer();
  // Asks about one copy; true when it was restored (nothing more is offered then).
  bool ask(const editor::LeftCopy& copy);
  void restore(const editor::LeftCopy& copy);
  void reportUnreadable(const std::vector<editor::BadCopy>& bad);
  editor::RecoveryRecord ownRecord() const;

  QMainWindow& window_;
  CVarirerDoc& doc_;
  editor::RecoverySchedule schedule_;
  QTimer timer_;
  std::filesystem::path folder_;
  editor::ProcessIdentity self_;
  std::unique_ptr<editor::RecoveryWriter> writer_;
  bool ownCopy_ = false;       // a copy of this process may be on disk
  bool failureShown_ = false;  // the status bar told of a failed write since the last success
  bool offering_ = false;
  // Copies answered "later" in this run: offered again at the next start, not at each open.
  std::set<std::filesystem::path> later_;
};

}  // namespace editor::shell
