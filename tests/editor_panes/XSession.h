#pragma once
// An X server of the test's own (Xvfb) with a scratch HOME, and the pointer, keyboard and screen
// of it through xdotool and ffmpeg, for the window tests of the panes.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/XServer.h"
#include "tests/support/RunProgram.h"

namespace panetest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Point {
  int x = 0, y = 0;
};

class XSession {
 public:
  static constexpr int kWidth = 1100, kHeight = 700;

  XSession() {
    dir_ = fs::temp_directory_path() / ("editor-panes-x-" + std::to_string(::getpid()));
    xvfb_.emplace(kWidth, kHeight, dir_ / "xvfb.log");
    started_ = xvfb_->Started();
    display_ = xvfb_->Display();
    ::setenv("DISPLAY", display_.c_str(), 1);  // for xdotool
  }

  ~XSession() {
    program_.reset();
    xvfb_.reset();
    fs::remove_all(dir_);
  }

  bool Started() const { return started_; }
  const fs::path& Dir() const { return dir_; }
  fs::path Log() const { return dir_ / "program.log"; }

  void Start(const std::string& program, const std::vector<std::string>& args,
             std::vector<std::string> env = {}) {
    fs::create_directories(dir_ / "home");
    for (auto& entry : xvfb_->ProgramEnvironment(dir_ / "home", dir_ / "runtime")) {
      env.push_back(std::move(entry));
    }
    env.push_back("LANG=C.UTF-8");
    program_.emplace(program, args, env, Log());
  }
  bool Running() { return program_ && program_->Running(); }

  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 20s) {
    return testsupport::WaitForText(Log(), text, timeout);
  }

  // The two numbers after "name " in the program's output.
  std::optional<Point> Reported(const std::string& name) {
    std::ifstream in(Log());
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string first;
      Point p;
      if (words >> first && first == name && words >> p.x >> p.y) return p;
    }
    return std::nullopt;
  }

  bool Xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
    const auto run = testsupport::RunProgram("/usr/bin/xdotool", args);
    if (out) *out = run.out;
    return run.status == 0;
  }

  void MoveTo(Point p) {
    Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)});
    std::this_thread::sleep_for(120ms);
  }
  void Click(Point p, int button = 1) {
    MoveTo(p);
    Xdotool({"click", std::to_string(button)});
    // Far enough apart that two clicks never make a double-click.
    std::this_thread::sleep_for(600ms);
  }
  void DoubleClick(Point p) {
    MoveTo(p);
    Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  }
  // Press at the first point, move through the others one by one, release at the last. After
  // each move, settled(point) waits until the program has taken it in (a program that falls
  // behind would take several queued moves as one).
  void Drag(const std::vector<Point>& path, int button,
            const std::function<void(Point)>& settled = {}) {
    MoveTo(path.front());
    Xdotool({"mousedown", std::to_string(button)});
    std::this_thread::sleep_for(150ms);
    for (std::size_t i = 1; i < path.size(); ++i) {
      MoveTo(path[i]);
      if (settled) settled(path[i]);
    }
    Xdotool({"mouseup", std::to_string(button)});
    std::this_thread::sleep_for(400ms);
  }
  // Double-clicks until the window named dialogName shows (a slow program may see two single
  // clicks); its id, or empty.
  std::string DoubleClickFor(Point p, const std::string& dialogName) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      DoubleClick(p);
      const std::string dialog = FindWindow(dialogName, 8s);
      if (!dialog.empty()) return dialog;
      std::this_thread::sleep_for(600ms);
    }
    return {};
  }
  // Waits until the window named name is gone.
  bool WaitGone(const std::string& name, std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (FindWindow(name, 100ms).empty()) return true;
    }
    return false;
  }
  // Waits until the screen shows colour rgb (within 8 per channel) at p.
  bool WaitForPixel(Point p, std::array<int, 3> rgb, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      const auto pixel = Pixel(Screenshot(), p);
      bool near = true;
      for (int i = 0; i < 3; ++i) near = near && std::abs(pixel[i] - rgb[i]) <= 8;
      if (near) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // The first visible window whose name matches, waiting for it to appear; empty when none.
  std::string FindWindow(const std::string& name, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      std::string out;
      if (Xdotool({"search", "--onlyvisible", "--name", name}, &out) && !out.empty()) {
        return out.substr(0, out.find('\n'));
      }
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }
  void Focus(const std::string& window) {
    Xdotool({"windowfocus", "--sync", window});
    std::this_thread::sleep_for(150ms);
  }
  void Key(const std::string& keys) {
    Xdotool({"key", "--delay", "60", keys});
    std::this_thread::sleep_for(200ms);
  }
  void Type(const std::string& text) {
    Xdotool({"type", "--delay", "60", text});
    std::this_thread::sleep_for(200ms);
  }

  // The screen as RGB rows, top first; also written as a PNG when png is not empty.
  std::vector<unsigned char> Screenshot(const fs::path& png = {}) {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!png.empty()) {
      testsupport::RunProgram("/usr/bin/ffmpeg",
                              {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size,
                               "-i", display_, "-frames:v", "1", png.string()});
    }
    const fs::path raw = dir_ / "screen.rgb";
    testsupport::RunProgram(
        "/usr/bin/ffmpeg",
        {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size, "-i", display_,
         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    std::ifstream in(raw, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
  }

  static std::array<int, 3> Pixel(const std::vector<unsigned char>& rgb, Point p) {
    const std::size_t i = (static_cast<std::size_t>(p.y) * kWidth + p.x) * 3;
    if (i + 2 >= rgb.size()) return {-1, -1, -1};
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }

 private:
  fs::path dir_;
  std::string display_;
  bool started_ = false;
  std::optional<testsupport::XServer> xvfb_;
  std::optional<testsupport::ChildProcess> program_;
};

}  // namespace panetest
