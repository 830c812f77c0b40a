#pragma once
// The progress window of a video ("書出し中", the browser export's window with a line of text and
// a キャンセル button): the video is made on a worker thread and the bar and the line (the frame
// written, of about how many, and the time left) follow it, polled every 10 ms. The window closes
// with OK when the video is written. キャンセル (or Esc) stops the render, waits until the worker
// has removed the partial file and closes: a cancelled video leaves no file.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "editor/shell/CProgressWindow.h"
#include "video/VideoExport.h"

class QLabel;

namespace editor {

class CVideoProgress : public CProgressWindow {
 public:
  CVideoProgress(QWidget* parent, video::VideoRequest request);
  ~CVideoProgress() override;

  int exec() override;
  void reject() override;
  // What the render came to (after exec).
  const video::VideoOutcome& Outcome() const { return m_outcome; }

 private:
  void Tick() override;
  void Join();

  video::VideoRequest m_request;
  std::thread m_worker;
  QLabel* m_status = nullptr;
  std::atomic<double> m_fraction{0};
  std::atomic<std::int64_t> m_frames{0};
  std::atomic<double> m_wallSeconds{0};
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  video::VideoOutcome m_outcome;
};

}  // namespace editor
