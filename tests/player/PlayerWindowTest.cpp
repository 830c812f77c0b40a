// The real Player window under Xvfb: it draws a package, a click on the balloon where it shows
// moves the story on, and the picture changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "TestPackage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/XServer.h"
#include "tests/support/RunProgram.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;

struct Box {
  int x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0; }
  int CenterX() const { return (x0 + x1) / 2; }
  int CenterY() const { return (y0 + y1) / 2; }
};

class PlayerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("player-window-" + std::to_string(::getpid()));
    xvfb_.emplace(kScreenW, kScreenH, dir_ / "xvfb.log");
    if (!xvfb_->Started()) GTEST_SKIP() << "Xvfb did not start";
    display_ = xvfb_->Display();
    ::setenv("DISPLAY", display_.c_str(), 1);  // for xdotool
  }

  void TearDown() override {
    player_.reset();
    xvfb_.reset();
    fs::remove_all(dir_);
  }

  void StartPlayer(const fs::path& package) {
    player_.emplace(std::string(VARIRER_BIN_DIR) + "/Player", std::vector<std::string>{package.string()},
                    xvfb_->ProgramEnvironment(dir_, dir_ / "runtime"),
                    Log());
  }

  fs::path Log() const { return dir_ / "player.log"; }

  // The main window's id and size, once it shows.
  bool MainWindow(std::string& id, int& width, int& height) {
    for (int attempt = 0; attempt < 80; ++attempt) {
      const auto found = testsupport::RunProgram(
          "/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "Vurur Varirer Player"});
      std::istringstream ids(found.out);
      std::string candidate;
      while (ids >> candidate) {
        const auto geometry =
            testsupport::RunProgram("/usr/bin/xdotool", {"getwindowgeometry", "--shell", candidate});
        std::istringstream lines(geometry.out);
        int w = 0, h = 0;
        for (std::string line; std::getline(lines, line);) {
          if (line.rfind("WIDTH=", 0) == 0) w = std::stoi(line.substr(6));
          if (line.rfind("HEIGHT=", 0) == 0) h = std::stoi(line.substr(7));
        }
        if (w > 50) {
          id = candidate;
          width = w;
          height = h;
          return true;
        }
      }
      std::this_thread::sleep_for(250ms);
    }
    return false;
  }

  // Ends Player as a user does, through the File menu, and waits for it to exit.
  void QuitThroughTheMenu(const std::string& window) {
    const auto run = [](std::vector<std::string> args) {
      return testsupport::RunProgram("/usr/bin/xdotool", args).status;
    };
    for (int attempt = 0; attempt < 5 && player_->Running(); ++attempt) {
      run({"windowfocus", "--sync", window});
      run({"key", "--window", window, "alt+f"});
      std::this_thread::sleep_for(300ms);
      run({"key", "x"});
      for (int i = 0; i < 60 && player_->Running(); ++i) std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(player_->Running()) << "Player did not quit through its menu";
  }

  // The screen's pixels, RGB rows top first.
  std::vector<unsigned char> Screenshot() {
    const fs::path raw = dir_ / "screen.rgb";
    const auto run = testsupport::RunProgram(
        "/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                            std::to_string(kScreenW) + "x" + std::to_string(kScreenH), "-i",
                            display_, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                            raw.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(raw, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
  }

  // Where the white balloon shows.
  static Box WhiteBox(const std::vector<unsigned char>& rgb) {
    Box box;
    for (int y = 0; y < kScreenH; ++y) {
      for (int x = 0; x < kScreenW; ++x) {
        const size_t i = (static_cast<size_t>(y) * kScreenW + x) * 3;
        if (i + 2 >= rgb.size()) return box;
        if (rgb[i] > 245 && rgb[i + 1] > 245 && rgb[i + 2] > 245) {
          box.x0 = std::min(box.x0, x);
          box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x);
          box.y1 = std::max(box.y1, y);
        }
      }
    }
    return box;
  }

  // Waits until the balloon shows and holds still.
  Box SettledBalloon() {
    Box last;
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(250ms);
      const Box box = WhiteBox(Screenshot());
      if (!box.Empty() && box.x0 == last.x0 && box.y0 == last.y0 && box.x1 == last.x1) return box;
      last = box;
    }
    return last;
  }

  void Click(int x, int y) {
    const auto run = testsupport::RunProgram(
        "/usr/bin/xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  fs::path dir_;
  std::string display_;
  std::optional<testsupport::XServer> xvfb_;
  std::optional<testsupport::ChildProcess> player_;
};

}  // namespace

TEST_F(PlayerWindow, AClickOnTheBalloonMovesTheStoryOn) {
  const fs::path package = dir_ / "Story.mrpak";
  playtest::WriteBalloonPackage(package);
  StartPlayer(package);
  ASSERT_TRUE(testsupport::WaitForText(Log(), "frame 0", 20s))
      << "the window never ticked; " << xvfb_->Describe();

  const Box first = SettledBalloon();
  ASSERT_FALSE(first.Empty()) << "the balloon is not drawn";
  EXPECT_GT(first.x1 - first.x0, 50);

  // A click beside the balloon does nothing; on it, the story moves to frame 1.
  Click(first.x0 > 20 ? first.x0 - 15 : first.x1 + 15, first.CenterY());
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(testsupport::WaitForText(Log(), "frame 1", 100ms));
  Click(first.CenterX(), first.CenterY());
  ASSERT_TRUE(testsupport::WaitForText(Log(), "frame 1", 10s));

  const Box second = SettledBalloon();
  ASSERT_FALSE(second.Empty());
  EXPECT_GT(second.CenterX(), first.CenterX() + 50) << "at frame 1 the balloon stands further right";
}

TEST_F(PlayerWindow, TheSecondStartOpensAsLargeAsTheFirstAndRecentPathsAreAbsolute) {
  const fs::path package = dir_ / "Story.mrpak";
  playtest::WriteBalloonPackage(package);
  // Named relative to the current folder, as typed in a terminal.
  const fs::path relative = fs::relative(package, fs::current_path());
  ASSERT_TRUE(relative.is_relative());

  StartPlayer(relative);
  ASSERT_TRUE(testsupport::WaitForText(Log(), "frame 0", 20s))
      << "the window never ticked; " << xvfb_->Describe();
  std::string window;
  int width = 0, height = 0;
  ASSERT_TRUE(MainWindow(window, width, height));
  EXPECT_GE(width, 700);
  EXPECT_GE(height, 500);
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(window));

  // The profile lists the package by its absolute path.
  std::ifstream profile(dir_ / ".config" / "Vurur Varirer Player MFC Application" / "Player.conf");
  const std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(text.find(package.string()), std::string::npos) << text;

  StartPlayer(package);
  ASSERT_TRUE(testsupport::WaitForText(Log(), "frame 0", 20s));
  int again = 0, againHeight = 0;
  ASSERT_TRUE(MainWindow(window, again, againHeight));
  EXPECT_NEAR(again, width, 4);
  EXPECT_NEAR(againHeight, height, 4);
}
