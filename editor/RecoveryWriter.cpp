/*
 * Runs recovery copy work on a thread that is started in the constructor and joined in the
 * destructor. Write and Remove store at most one pending job under mutex_ and notify changed_. Run
 * takes each job and performs it with the lock released. Wait blocks until nothing is pending and
 * nothing is running.
 */
#include "editor/RecoveryWriter.h"

#include <ctime>
#include <system_error>

#include "editor/RecoveryFolder.h"

namespace editor {

RecoveryWriter::RecoveryWriter(std::filesystem::path folder, CopyFiles files, Report report)
    : folder_(std::move(folder)), files_(std::move(files)), report_(std::move(report)) {
  thread_ = std::thread([this] { Run(); });
}

RecoveryWriter::~RecoveryWriter() {
  {
    std::lock_guard lock(mutex_);
    // Run stops only when no write or removal is pending, so work asked for before destruction is
    // still done.
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RecoveryWriter::Write(RecoverySnapshot snapshot, RecoveryRecord record) {
  {
    std::lock_guard lock(mutex_);
    write_ = WriteJob{std::move(snapshot), std::move(record)};
    // Remove likewise clears write_, so at most one of write_ and remove_ is ever set.
    remove_ = false;  // the new copy replaces the files a waiting removal would have removed
  }
  changed_.notify_all();
}

void RecoveryWriter::Remove() {
  {
    std::lock_guard lock(mutex_);
    write_.reset();
    remove_ = true;
  }
  changed_.notify_all();
}

void RecoveryWriter::Wait() {
  std::unique_lock lock(mutex_);
  // busy_ makes this also wait for a job that has already been taken out of write_ or remove_.
  changed_.wait(lock, [this] { return !busy_ && !write_ && !remove_; });
}

void RecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || write_ || remove_; });
    if (write_) {
      WriteJob job = std::move(*write_);
      write_.reset();
      busy_ = true;
      // The disk work runs unlocked, so Write, Remove and Wait can proceed while it goes on.
      lock.unlock();
      const Result result = DoWrite(job);
      if (report_) report_(result);
      lock.lock();
      busy_ = false;
    } else if (remove_) {
      remove_ = false;
      busy_ = true;
      lock.unlock();
      RemoveCopy(files_);
      lock.lock();
      busy_ = false;
    } else if (stop_) {
      break;
    }
    // Wakes Wait, which shares changed_ with the worker.
    changed_.notify_all();
  }
}

RecoveryWriter::Result RecoveryWriter::DoWrite(WriteJob& job) {
  Result result;
  // An empty string means the folder is ready.
  result.error = MakePrivateFolder(folder_);
  if (!result.error.empty()) return result;
  try {
    WriteRecoverySnapshot(files_.copy, job.snapshot);
    // The copy is written before the record, and the time is taken only after the copy is
    // complete.
    job.record.written = std::time(nullptr);
    WriteRecord(files_.record, job.record);
    result.written = true;
  } catch (const std::system_error& e) {
    result.error = e.what();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return result;
}

}  // namespace editor
