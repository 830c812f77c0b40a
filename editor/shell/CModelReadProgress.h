#pragma once
// The progress window of model reading ("モデル読み込み中"). The model files are read one after
// another on a worker thread while the window's thread goes on, so the editor's window keeps
// painting; the window is modal, so nothing else is edited meanwhile. It names the file being
// read, counts the files ("2 / 5") when there are several, and shows how far the read has come.
// Each file read is handed, on the window's thread, to the caller's finishing function before
// the next read starts. キャンセル (or Esc) asks the read to stop; the window closes once it has.
// Reads that end within a moment show no window at all.
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "import/ModelRead.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace editor {

class CModelReadProgress : public QDialog {
 public:
  // Called on the window's thread for each file, in order, with how its read went and its data.
  // A read the author cancelled comes as Cancelled whatever the reader came to. False ends the
  // reading (the files after it are not read).
  using Finish = std::function<bool(std::size_t index, const importer::ModelReadResult& read,
                                    importer::ModelData&& data)>;

  CModelReadProgress(QWidget* parent, std::vector<std::filesystem::path> files, Finish finish);
  ~CModelReadProgress() override;

  // Reads the files, showing the window while a read lasts; returns once reading has ended.
  void Run();
  // True when the author cancelled.
  bool Cancelled() const { return cancelled_; }

  // Cancel, Esc and the window's close button: the read is asked to stop.
  void reject() override;

 private:
  // The read of one file on the worker thread.
  struct Read {
    importer::ModelReadControl control;
    importer::ModelData data;
    importer::ModelReadResult result;
    std::atomic<double> fraction{0};  // how far the reader says it has come
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;  // under mutex
  };

  void Start();
  // Waits up to timeout for the read in hand; true when it has ended.
  bool WaitForRead(std::chrono::milliseconds timeout);
  // The read in hand has ended: it is finished and the next one started. False once reading is
  // over.
  bool Collect();
  void Tick();

  std::vector<std::filesystem::path> files_;
  Finish finish_;
  std::size_t index_ = 0;
  std::unique_ptr<Read> read_;
  std::thread worker_;
  bool cancelled_ = false;
  QLabel* name_;
  QLabel* count_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QTimer timer_;
};

}  // namespace editor
