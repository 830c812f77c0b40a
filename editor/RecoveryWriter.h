#pragma once
// Writes this process's recovery copy on a thread of its own, so that the window never waits for
// the disk. Work is done in the order it was asked for: a removal asked after a write removes
// what that write wrote. A write still waiting when a newer one or a removal is asked is dropped.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "editor/RecoveryCopies.h"
#include "editor/RecoverySnapshot.h"

namespace editor {

class RecoveryWriter {
 public:
  struct Result {
    bool written = false;  // a copy and its record are on disk
    std::string error;     // why not, when a write failed
  };
  // Called on the writer's thread after every write.
  using Report = std::function<void(const Result&)>;

  // The copy goes to files.copy and its record to files.record in folder (made when missing).
  RecoveryWriter(std::filesystem::path folder, CopyFiles files, Report report);
  // Does the work asked for (a last removal included), then ends the thread.
  ~RecoveryWriter();
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  const CopyFiles& Files() const { return files_; }

  // Writes the snapshot's story, then its record (the time of writing is filled in).
  void Write(RecoverySnapshot snapshot, RecoveryRecord record);
  // Removes the copy and its record.
  void Remove();
  // Waits until all work asked for is done.
  void Wait();

 private:
  struct WriteJob {
    RecoverySnapshot snapshot;
    RecoveryRecord record;
  };
  void Run();
  Result DoWrite(WriteJob& job);

  std::filesystem::path folder_;
  CopyFiles files_;
  Report report_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<WriteJob> write_;  // waiting
  bool remove_ = false;            // waiting, after any write that is already running
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace editor
