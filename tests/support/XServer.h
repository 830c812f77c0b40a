#pragma once
// An X server of the test's own (Xvfb). Xvfb chooses a free display itself and names it only once
// it accepts connections, so tests running side by side never pick the same display or connect
// to a server that is still starting.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace testsupport {

class XServer {
 public:
  XServer(int width, int height, const std::filesystem::path& logFile,
          std::chrono::milliseconds timeout = std::chrono::seconds(20))
      : logFile_(logFile) {
    std::filesystem::create_directories(logFile.parent_path());
    int fds[2];
    if (::pipe(fds) != 0) return;
    process_.emplace("/usr/bin/Xvfb",
                     std::vector<std::string>{"-displayfd", "3", "-screen", "0",
                                              std::to_string(width) + "x" +
                                                  std::to_string(height) + "x24",
                                              "-nolisten", "tcp"},
                     std::vector<std::string>{}, logFile, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      pollfd reader{fds[0], POLLIN, 0};
      if (::poll(&reader, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1) break;  // Xvfb ended without naming a display
      if (c == '\n') {
        if (!number.empty()) display_ = ":" + number;
        break;
      }
      number += c;
    }
    ::close(fds[0]);
    if (display_.empty()) process_.reset();
  }

  bool Started() const { return !display_.empty(); }
  // ":N", empty when the server did not start.
  const std::string& Display() const { return display_; }

  // For a failure message when a program could not reach the server: whether it still runs, and
  // what it wrote.
  std::string Describe() {
    std::ifstream in(logFile_);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    return "Xvfb on " + (display_.empty() ? std::string("no display") : display_) +
           (process_ && process_->Running() ? ", running" : ", not running") +
           (log.empty() ? std::string(", wrote nothing") : "; its output:\n" + log);
  }

  // The environment of a program under test on this server: Qt on X, sound through OpenAL's
  // silent null output, HOME in the test's scratch folder and a private runtime folder (made here).
  std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home,
                                              const std::filesystem::path& runtime) const {
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    return {"DISPLAY=" + display_, "ALSOFT_DRIVERS=null", "XDG_RUNTIME_DIR=" + runtime.string(),
            "HOME=" + home.string(), "QT_QPA_PLATFORM=xcb"};
  }

 private:
  std::filesystem::path logFile_;
  std::optional<ChildProcess> process_;
  std::string display_;
};

}  // namespace testsupport
