#pragma once
// An X server of the test's own (Xvfb). Xvfb chooses a free display itself and names it only once
// it listens, so tests running side by side never pick the same display; the server counts as
// started once it has greeted a client of ours.
//
// The server runs with -noreset. Without it, an X server resets itself whenever its last client
// leaves, and a client that connects during that reset has its connection dropped ("could not
// connect to display" from a program, "Can't open display" from xdotool) although the server
// runs. A test's server loses its last client often: our greeting, then every xdotool call made
// before the program under test has connected, and again whenever that program is between runs.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace testsupport {

class XServer {
 public:
  XServer(int width, int height, const std::filesystem::path& logFile,
          std::chrono::milliseconds timeout = std::chrono::seconds(20))
      : logFile_(logFile) {
    std::filesystem::create_directories(logFile.parent_path());
    // A server that named its display but does not greet a client is stopped and replaced.
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      if (!Launch(width, height, timeout)) continue;
      if (WaitForGreeting(std::chrono::seconds(5))) break;
      process_.reset();
      display_.clear();
    }
  }

  bool Started() const { return !display_.empty(); }
  // True while the server's process runs.
  bool Running() { return process_ && process_->Running(); }
  // ":N", empty when the server did not start.
  const std::string& Display() const { return display_; }

  // For a failure message when a program could not reach the server: whether it still runs, and
  // what it wrote.
  std::string Describe() {
    std::ifstream in(logFile_);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    return "Xvfb on " + (display_.empty() ? std::string("no display") : display_) +
           (Running() ? ", running" : ", not running") +
           (log.empty() ? std::string(", wrote nothing") : "; its output:\n" + log);
  }

  // The environment of a program under test on this server: Qt on X, sound through OpenAL's
  // silent null output, HOME in the test's scratch folder and a private runtime folder (made here).
  std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home,
                                              const std::filesystem::path& runtime) const {
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // The state folder (the editor's recovery copies) under the scratch home, whatever the
    // machine's own is.
    return {"DISPLAY=" + display_, "ALSOFT_DRIVERS=null", "XDG_RUNTIME_DIR=" + runtime.string(),
            "HOME=" + home.string(), "XDG_STATE_HOME=" + (home / ".local" / "state").string(),
            "QT_QPA_PLATFORM=xcb"};
  }

 private:
  // Starts Xvfb and reads the display it names; false when it names none within the timeout.
  bool Launch(int width, int height, std::chrono::milliseconds timeout) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    process_.emplace("/usr/bin/Xvfb",
                     std::vector<std::string>{"-displayfd", "3", "-screen", "0",
                                              std::to_string(width) + "x" +
                                                  std::to_string(height) + "x24",
                                              "-nolisten", "tcp", "-noreset"},
                     std::vector<std::string>{}, logFile_, fds[1]);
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
    return !display_.empty();
  }

  // Waits until the server answers a client's connection set-up with success, the way a client
  // library reaches it: first on the abstract socket, then on the socket file.
  bool WaitForGreeting(std::chrono::milliseconds timeout) {
    const std::string path = "/tmp/.X11-unix/X" + display_.substr(1);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (Greets(path, true) || Greets(path, false)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static bool Greets(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (path.size() + offset >= sizeof address.sun_path) return false;
    path.copy(address.sun_path + offset, path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      // Little-endian byte order, protocol 11.0, no authorisation.
      const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      unsigned char status = 0;
      greeted = ::write(fd, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) &&
                ::read(fd, &status, 1) == 1 && status == 1;  // 1: the server accepts
    }
    ::close(fd);
    return greeted;
  }

  std::filesystem::path logFile_;
  std::optional<ChildProcess> process_;
  std::string display_;
};

}  // namespace testsupport
