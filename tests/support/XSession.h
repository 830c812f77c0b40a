#pragma once
// The X session of a window test: an X server of its own (Xvfb), the program under test started
// on it with HOME in the test's scratch folder, and the windows, pointer, keyboard and screen of
// it through xdotool and ffmpeg. Waits poll for a condition and give up early once the program
// under test has ended.
//
// Nothing is taken as arrived until the program shows it: a window given the focus counts once
// the program reports it as its active window, and a step that expects a window, a file or a
// line of output sends its key or click again when that did not come. There is no window
// manager: when a dialog closes, the X focus falls back to the root window and the program keeps
// the closed dialog as its active window, so shortcuts sent then reach no window that takes them.
//
// A window test that fails says why: Diagnosis() names what the test waited for, how the program
// ended or that it runs, what it wrote, whether the server runs, which windows show, and saves a
// screenshot of the screen (with copies of both logs) in CTest's folder beside its LastTest.log.
// A failing test that did not ask for a diagnosis gets one when its session ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunProgram.h"
#include "tests/support/XServer.h"

namespace testsupport {

// Polls done() until it holds; false after the timeout.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(100)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(interval);
  }
  return done();
}

struct Point {
  int x = 0, y = 0;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class XSession {
 public:
  // How long a step waits for the program's answer by default: long enough for a machine whose
  // cores are all busy with other work. A wait ends as soon as its condition holds.
  static constexpr std::chrono::milliseconds kStepWait{60000};
  // How long a step that sends again waits for the window to become active before it looks
  // whether its effect has come after all.
  static constexpr std::chrono::milliseconds kResendFocusWait{15000};

  // dir is the session's own folder, made empty here and removed when the session ends: the
  // server's output and the program's runtime folder go there.
  XSession(int width, int height, const std::filesystem::path& dir)
      : width_(width), height_(height), dir_(dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::create_directories(dir_);
    server_.emplace(width, height, dir_ / "xvfb.log");
    if (server_->Started()) ::setenv("DISPLAY", server_->Display().c_str(), 1);  // for xdotool
  }

  ~XSession() {
    if (::testing::Test::HasFailure() && !diagnosed_) {
      ADD_FAILURE() << Diagnosis("the X session when the test failed");
    }
    program_.reset();
    server_.reset();
    ::unsetenv("DISPLAY");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Started() const { return server_->Started(); }
  const std::filesystem::path& Dir() const { return dir_; }
  const std::string& Display() const { return server_->Display(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Starts the program under test (ending one started before) with HOME at home; its stdout and
  // stderr go to log. An entry of env takes the place of the session's own of the same name.
  void Start(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& home, const std::filesystem::path& log,
             std::vector<std::string> env = {}) {
    program_.reset();
    std::filesystem::create_directories(home);
    const std::vector<std::string> given = env;
    for (auto& entry : server_->ProgramEnvironment(home, dir_ / "runtime")) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      const bool replaced = std::any_of(given.begin(), given.end(), [&](const std::string& mine) {
        return mine.compare(0, name.size(), name) == 0;
      });
      if (!replaced) env.push_back(std::move(entry));
    }
    programName_ = std::filesystem::path(program).filename().string();
    log_ = log;
    program_.emplace(program, args, env, log);
  }

  bool ProgramStarted() const { return program_ && program_->Started(); }
  bool Running() { return program_ && program_->Running(); }
  const std::filesystem::path& Log() const { return log_; }
  std::string Output() const { return ReadText(log_); }

  // Waits until the program's output holds text; false after the timeout or once it ended.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitWhileRunning([&] { return Output().find(text) != std::string::npos; }, timeout);
  }

  // Waits until done() holds; false after the timeout, or at once when the program has ended.
  bool WaitWhileRunning(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    bool held = false;
    WaitUntil([&] { return (held = done()) || !Running(); }, timeout, kPoll);
    return held || done();
  }

  ProgramResult Xdotool(const std::vector<std::string>& args) {
    return RunProgram("/usr/bin/xdotool", args);
  }

  // The first shown window whose name matches the pattern and that is at least minWidth wide
  // (Qt keeps one-pixel helper windows); empty when there is none.
  std::string FindWindow(const std::string& pattern, int minWidth = 50) {
    std::istringstream ids(Search(pattern));
    for (std::string id; ids >> id;) {
      const auto geometry = Geometry(id);
      if (geometry && geometry->width >= minWidth) return id;
    }
    return {};
  }

  // Waits for such a window; empty after the timeout or once the program ended.
  std::string WaitForWindow(const std::string& pattern,
                            std::chrono::milliseconds timeout = kStepWait,
                            int minWidth = 50) {
    std::string id;
    WaitWhileRunning([&] { return !(id = FindWindow(pattern, minWidth)).empty(); }, timeout);
    return id;
  }

  // Waits until no shown window's name matches the pattern.
  bool WaitGone(const std::string& pattern, std::chrono::milliseconds timeout = kStepWait) {
    return WaitUntil([&] { return FindWindow(pattern, 1).empty(); }, timeout, kPoll);
  }

  std::optional<WindowGeometry> Geometry(const std::string& window) {
    const auto run = Xdotool({"getwindowgeometry", "--shell", window});
    if (run.status != 0) return std::nullopt;
    WindowGeometry g;
    bool sized = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value, sized = true;
      if (key == "HEIGHT") g.height = value;
    }
    if (!sized) return std::nullopt;
    return g;
  }

  // Gives the window the keyboard focus (there is no window manager to do it) and waits until
  // the program has made it its active window, which it reports on its output ("active window
  // <id>"). The X focus arrives first: until the program has taken the window as active, the
  // window's shortcuts ignore keys, and a shortcut sent right after a dialog closed was lost
  // that way. Giving the focus to the window that holds it tells the program nothing, so when it
  // has not taken it within a while the focus is moved to the root window and given again.
  bool Focus(const std::string& window, std::chrono::milliseconds timeout = kStepWait) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::chrono::milliseconds settle{1000};
    for (;;) {
      Xdotool({"windowfocus", window});
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (WaitWhileRunning([&] { return ActiveWindow() == window; },
                           std::max(std::chrono::milliseconds(0), std::min(settle, left)))) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= end || !Running()) return false;
      Xdotool({"windowfocus", RootWindow()});
      settle = std::min(settle * 2, std::chrono::milliseconds(8000));
    }
  }

  // The window the program last reported as its active one: an id as xdotool writes it, "none",
  // or empty before its first report.
  std::string ActiveWindow() const {
    static const std::string kTag = "active window ";
    std::istringstream lines(Output());
    std::string active;
    for (std::string line; std::getline(lines, line);) {
      // A line still being written has no line end yet: it is not read.
      if (!lines.eof() && line.rfind(kTag, 0) == 0) active = line.substr(kTag.size());
    }
    return active;
  }

  // Sends keys to the window, made active first, until done() holds; false when it did not
  // within the timeout. For keys whose effect shows and which do no harm when they arrive
  // twice (opening a dialog, a save): a key the program did not take is sent again.
  bool KeyUntil(const std::string& window, const std::string& keys,
                const std::function<bool()>& done, std::chrono::milliseconds timeout = kStepWait) {
    // A short focus wait: a dialog the last key opened late keeps the window from being active.
    return SendUntil([&] { return Focus(window, kResendFocusWait) && (Key(keys), true); }, done,
                     timeout);
  }

  // Opens the window's menu by its mnemonic (alt+menu) and picks an entry by its own key, sent
  // again until done() holds. A menu left open by an entry key that came too early is closed
  // before the keys go again.
  bool MenuUntil(const std::string& window, const std::string& menu, const std::string& entry,
                 const std::function<bool()>& done, std::chrono::milliseconds timeout = kStepWait) {
    return SendUntil(
        [&] {
          if (!Focus(window, kResendFocusWait)) return false;
          Key("Escape");
          Key("alt+" + menu);
          Key(entry);
          return true;
        },
        done, timeout);
  }

  // Runs send() until done() holds: after each send, waits for done() a while that doubles up
  // to 8 s, all within the timeout. send() returns false when it could not send; it is tried
  // again after the wait.
  bool SendUntil(const std::function<bool()>& send, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = kStepWait) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::chrono::milliseconds settle{2000};
    for (;;) {
      if (done()) return true;
      send();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (WaitWhileRunning(done, std::max(std::chrono::milliseconds(0), std::min(settle, left)))) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= end || !Running()) return false;
      settle = std::min(settle * 2, std::chrono::milliseconds(8000));
    }
  }

  // The pointer and the keyboard, paced for a program that takes each event in before the next.
  void MoveTo(Point p) {
    Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  void Click(Point p, int button = 1) {
    MoveTo(p);
    Xdotool({"click", std::to_string(button)});
    // Far enough apart that two clicks never make a double-click.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (std::size_t i = 1; i < path.size(); ++i) {
      MoveTo(path[i]);
      if (settled) settled(path[i]);
    }
    Xdotool({"mouseup", std::to_string(button)});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // Double-clicks until a window whose name matches the pattern shows (a slow program may see
  // two single clicks); its id, or empty.
  std::string DoubleClickFor(Point p, const std::string& pattern) {
    std::string window;
    SendUntil(
        [&] {
          // Apart from the last click, so that the two clicks cannot join it.
          std::this_thread::sleep_for(std::chrono::milliseconds(600));
          DoubleClick(p);
          return true;
        },
        [&] { return !(window = FindWindow(pattern)).empty(); });
    return window;
  }
  void Key(const std::string& keys) {
    Xdotool({"key", "--delay", "60", keys});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  void Type(const std::string& text) {
    // "--": a text such as "-250" is typed, not taken for an option of xdotool.
    Xdotool({"type", "--delay", "60", "--", text});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  // The screen written as a PNG; true when ffmpeg wrote it.
  bool Screenshot(const std::filesystem::path& png, bool withPointer = false) {
    std::vector<std::string> args{"-loglevel", "error", "-y", "-f", "x11grab"};
    if (!withPointer) args.insert(args.end(), {"-draw_mouse", "0"});
    args.insert(args.end(), {"-video_size", Size(), "-i", Display(), "-frames:v", "1",
                             png.string()});
    return RunProgram("/usr/bin/ffmpeg", args).status == 0;
  }

  // The window's part of the screen written as a PNG (no pointer); true when ffmpeg wrote it.
  bool WindowShot(const std::string& window, const std::filesystem::path& png) {
    const auto g = Geometry(window);
    if (!g) return false;
    const std::string crop = "crop=" + std::to_string(g->width) + ":" + std::to_string(g->height) +
                             ":" + std::to_string(g->x) + ":" + std::to_string(g->y);
    return RunProgram("/usr/bin/ffmpeg",
                      {"-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0",
                       "-video_size", Size(), "-i", Display(), "-frames:v", "1", "-vf", crop,
                       png.string()})
               .status == 0;
  }

  // The screen as RGB rows, top first (pointer drawn as ffmpeg draws it).
  std::vector<unsigned char> ScreenPixels() {
    const auto raw = dir_ / "screen.rgb";
    RunProgram("/usr/bin/ffmpeg",
               {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", Size(), "-i",
                Display(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                raw.string()});
    std::ifstream in(raw, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
  }

  // The pixel at p of ScreenPixels(), or {-1, -1, -1} outside it.
  std::array<int, 3> Pixel(const std::vector<unsigned char>& rgb, Point p) const {
    if (p.x < 0 || p.y < 0 || p.x >= width_) return {-1, -1, -1};
    const std::size_t i = (static_cast<std::size_t>(p.y) * width_ + p.x) * 3;
    if (i + 2 >= rgb.size()) return {-1, -1, -1};
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }

  // Waits until the screen shows colour rgb (within 8 a channel) at p.
  bool WaitForPixel(Point p, std::array<int, 3> rgb,
                    std::chrono::milliseconds timeout = kStepWait) {
    return WaitUntil(
        [&] {
          const auto pixel = Pixel(ScreenPixels(), p);
          for (int i = 0; i < 3; ++i) {
            if (std::abs(pixel[i] - rgb[i]) > 8) return false;
          }
          return true;
        },
        timeout, std::chrono::milliseconds(50));
  }

  // What the session looks like now, for a failure message about `waitedFor`: the program's
  // state and output, the server's state and output, the shown windows, and the path of a
  // screenshot saved beside CTest's log together with copies of both logs.
  std::string Diagnosis(const std::string& waitedFor) {
    diagnosed_ = true;
    std::ostringstream text;
    text << waitedFor << "\n";
    if (program_) {
      const std::string output = Output();
      text << programName_ << " " << program_->State() << "; "
           << (output.empty() ? std::string("it wrote nothing")
                              : "its output:\n" + Tail(output, 40))
           << "\n";
    } else {
      text << "no program was started\n";
    }
    text << "active window as the program sees it: "
         << (ActiveWindow().empty() ? std::string("none reported") : ActiveWindow()) << "\n";
    text << server_->Describe() << "\n";
    const auto saved = NextFailureFiles();
    if (server_->Running()) {
      text << "shown windows:" << ShownWindows() << "\n";
      text << (Screenshot(saved.png, true) ? "screenshot: " + saved.png.string()
                                           : std::string("no screenshot could be taken"))
           << "\n";
    } else {
      text << "no screenshot: the X server does not run\n";
    }
    CopyLogs(saved);
    text << "logs: " << (log_.empty() ? std::string() : saved.programLog.string() + ", ")
         << saved.serverLog.string() << "\n";
    return text.str();
  }

 private:
  static constexpr std::chrono::milliseconds kPoll{100};

  // The root window's id, for taking the focus away from every window of the program.
  const std::string& RootWindow() {
    if (root_.empty()) {
      const auto run = Xdotool({"search", "--maxdepth", "0", "--name", ""});
      std::istringstream ids(run.out);
      ids >> root_;
    }
    return root_;
  }

  struct FailureFiles {
    std::filesystem::path png, programLog, serverLog;
  };

  std::string Size() const { return std::to_string(width_) + "x" + std::to_string(height_); }

  // The ids of the shown windows whose names match, one a line. A search stops with an X error
  // when a window it listed is destroyed before it looked at it (a program opening or closing
  // windows); such a search is made again, so that it never reports a window gone that is not.
  std::string Search(const std::string& pattern) {
    ProgramResult run;
    for (int attempt = 0; attempt < 5; ++attempt) {
      run = Xdotool({"search", "--onlyvisible", "--name", pattern});
      if (run.status == 0 || run.err.empty()) break;  // found, or nothing matches
    }
    return run.out;
  }

  // Every shown window with a name: its id, name and geometry, one a line.
  std::string ShownWindows() {
    std::istringstream ids(Search("."));
    std::string list;
    int listed = 0;
    for (std::string id; ids >> id && listed < 20; ++listed) {
      std::string name = Xdotool({"getwindowname", id}).out;
      if (!name.empty() && name.back() == '\n') name.pop_back();
      const auto g = Geometry(id);
      list += "\n  " + id + " \"" + name + "\"";
      if (g) {
        list += " " + std::to_string(g->width) + "x" + std::to_string(g->height) + " at " +
                std::to_string(g->x) + "," + std::to_string(g->y);
      }
    }
    return list.empty() ? std::string(" none") : list;
  }

  // Files named for the running test in the folder CTest writes LastTest.log to, numbered so
  // that a second diagnosis in the same test keeps the first.
  FailureFiles NextFailureFiles() {
    const auto folder = std::filesystem::path(VARIRER_BIN_DIR).parent_path() / "Testing" /
                        "Temporary" / "window-failures";
    std::filesystem::create_directories(folder);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("session");
    const std::string stem = name + "-" + std::to_string(++diagnoses_);
    return {folder / (stem + ".png"), folder / (stem + "." + programName_ + ".log"),
            folder / (stem + ".xvfb.log")};
  }

  void CopyLogs(const FailureFiles& files) {
    std::error_code ignored;
    if (!log_.empty()) {
      std::filesystem::copy_file(log_, files.programLog,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
    std::filesystem::copy_file(dir_ / "xvfb.log", files.serverLog,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }

  static std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // The last lines of text.
  static std::string Tail(const std::string& text, int lines) {
    std::size_t at = text.size();
    if (at > 0 && text[at - 1] == '\n') --at;
    for (int n = 0; n < lines && at != std::string::npos && at > 0; ++n) {
      at = text.rfind('\n', at - 1);
    }
    if (at == std::string::npos || at == 0) return text;
    return "[...]\n" + text.substr(at + 1);
  }

  int width_, height_;
  std::filesystem::path dir_;
  std::optional<XServer> server_;
  std::optional<ChildProcess> program_;
  std::string programName_;
  std::filesystem::path log_;
  std::string root_;
  bool diagnosed_ = false;
  int diagnoses_ = 0;
};

}  // namespace testsupport
