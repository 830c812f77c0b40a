// The real Player window under Xvfb: it draws a package, a click on the balloon where it shows
// moves the story on, and the picture changes; at any window shape the balloon shows whole and
// unstretched, and F11 fills the screen and gives the window back.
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
#include "tests/support/DrawLog.h"
#include "tests/support/XSession.h"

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
    session_.emplace(kScreenW, kScreenH,
                     fs::temp_directory_path() / ("player-window-" + std::to_string(::getpid())));
    if (!session_->Started()) GTEST_SKIP() << "Xvfb did not start";
    dir_ = session_->Dir();
  }

  void TearDown() override { session_.reset(); }

  void StartPlayer(const fs::path& package, std::vector<std::string> env = {}) {
    session_->Start(std::string(VARIRER_BIN_DIR) + "/Player", {package.string()}, dir_, Log(),
                    std::move(env));
  }

  // Player on a one-balloon story written at package, once its window ticks.
  void StartOnBalloonStory(const fs::path& package, std::vector<std::string> env = {}) {
    playtest::WriteBalloonPackage(package);
    StartPlayer(package, std::move(env));
    ASSERT_TRUE(session_->WaitForOutput("frame 0", 60s))
        << session_->Diagnosis("the window never ticked");
  }

  fs::path Log() const { return dir_ / "player.log"; }

  // The main window's id and size, once it shows.
  bool MainWindow(std::string& id, int& width, int& height) {
    id = session_->WaitForWindow("Vurur Varirer Player");
    const auto geometry = id.empty() ? std::nullopt : session_->Geometry(id);
    if (!geometry) return false;
    width = geometry->width;
    height = geometry->height;
    return true;
  }

  // Ends Player as a user does, through the File menu, and waits for it to exit.
  void QuitThroughTheMenu(const std::string& window) {
    session_->MenuUntil(window, "f", "x", [&] { return !session_->Running(); });
    ASSERT_FALSE(session_->Running())
        << session_->Diagnosis("Player did not quit through its menu");
  }

  // The screen's pixels, RGB rows top first.
  std::vector<unsigned char> Screenshot() {
    auto pixels = session_->ScreenPixels();
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kScreenW) * kScreenH * 3)
        << "no screenshot of the screen";
    return pixels;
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

  // Waits until the balloon shows and holds still over two screenshots.
  Box SettledBalloon() {
    Box last, settled;
    testsupport::WaitUntil(
        [&] {
          const Box box = WhiteBox(Screenshot());
          const bool still =
              !box.Empty() && box.x0 == last.x0 && box.y0 == last.y0 && box.x1 == last.x1;
          last = box;
          if (still) settled = box;
          return still;
        },
        60s, 250ms);
    return settled.Empty() ? last : settled;
  }

  // The white balloon's box within the window (the screen around a window made smaller keeps
  // what was drawn there before), once it holds still over four screenshots: a window just
  // resized may show its old picture for a while.
  Box BalloonWithin(const std::string& window) {
    Box last, settled;
    int same = 0;
    testsupport::WaitUntil(
        [&] {
          const auto g = session_->Geometry(window);
          if (!g) return false;
          const auto rgb = Screenshot();
          Box box;
          for (int y = std::max(g->y, 0); y < std::min(g->y + g->height, kScreenH); ++y) {
            for (int x = std::max(g->x, 0); x < std::min(g->x + g->width, kScreenW); ++x) {
              const size_t i = (static_cast<size_t>(y) * kScreenW + x) * 3;
              if (i + 2 < rgb.size() && rgb[i] > 245 && rgb[i + 1] > 245 && rgb[i + 2] > 245) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
              }
            }
          }
          const bool still = !box.Empty() && box.x0 == last.x0 && box.y0 == last.y0 &&
                             box.x1 == last.x1 && box.y1 == last.y1;
          same = still ? same + 1 : 0;
          last = box;
          if (same >= 3) settled = box;
          return same >= 3;
        },
        60s, 250ms);
    return settled.Empty() ? last : settled;
  }

  // Whether the menu bar shows at the window's top (it goes in full screen): its light grey,
  // not the story's back colour.
  bool MenuBarShows(const std::string& window) {
    const auto g = session_->Geometry(window);
    if (!g) return false;
    const auto rgb = Screenshot();
    const auto p = session_->Pixel(rgb, {g->x + 4, g->y + 4});
    return p[0] > 150 && p[1] > 150 && p[2] > 150;
  }

  void Click(int x, int y) {
    const auto run =
        session_->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  fs::path dir_;
  std::optional<testsupport::XSession> session_;
};

}  // namespace

TEST_F(PlayerWindow, AClickOnTheBalloonMovesTheStoryOn) {
  const fs::path package = dir_ / "Story.mrpak";
  ASSERT_NO_FATAL_FAILURE(StartOnBalloonStory(package));

  const Box first = SettledBalloon();
  ASSERT_FALSE(first.Empty()) << session_->Diagnosis("the balloon is not drawn");
  EXPECT_GT(first.x1 - first.x0, 50);

  // A click beside the balloon does nothing; on it, the story moves to frame 1.
  Click(first.x0 > 20 ? first.x0 - 15 : first.x1 + 15, first.CenterY());
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(testsupport::WaitForText(Log(), "frame 1", 100ms));
  Click(first.CenterX(), first.CenterY());
  ASSERT_TRUE(session_->WaitForOutput("frame 1", 60s))
      << session_->Diagnosis("a click on the balloon did not move the story on");

  const Box second = SettledBalloon();
  ASSERT_FALSE(second.Empty());
  EXPECT_GT(second.CenterX(), first.CenterX() + 50) << "at frame 1 the balloon stands further right";
}

TEST_F(PlayerWindow, AStillStoryDrawsNothingUntilItChanges) {
  const fs::path package = dir_ / "Still.mrpak";
  ASSERT_NO_FATAL_FAILURE(StartOnBalloonStory(package, {"VARIRER_DRAW_LOG=1"}));
  std::string window;
  int width = 0, height = 0;
  ASSERT_TRUE(MainWindow(window, width, height)) << session_->Diagnosis("no Player window");
  const Box first = SettledBalloon();
  ASSERT_FALSE(first.Empty()) << session_->Diagnosis("the balloon is not drawn");

  // The story rests on its first page: once the window has settled (its first paints, a resize
  // by the window system), two seconds pass without a paint.
  const auto settled = testsupport::WaitForNoPaints(*session_, 2s, 60s);
  ASSERT_TRUE(settled) << session_->Diagnosis("the still story never stops drawing");
  const testsupport::DrawLog seen = *settled;
  ASSERT_GT(seen.calls, 0) << "the story was drawn through the device";

  // Over three more seconds, with the pointer moving over the story (input wakes the tick, which
  // finds nothing changed), no draw call is made.
  for (int i = 0; i < 6; ++i) {
    session_->Xdotool({"mousemove", std::to_string(first.CenterX() + 10 * (i % 3)),
                       std::to_string(first.CenterY() + 40)});
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(testsupport::ReadDrawLog(session_->Output()), seen) << "a still story drew";

  // A click on the balloon turns the page: drawing starts again, and stops once the camera has
  // arrived, with the balloon at its new place on the screen.
  Click(first.CenterX(), first.CenterY());
  ASSERT_TRUE(session_->WaitForOutput("frame 1", 60s))
      << session_->Diagnosis("a click on the balloon did not move the story on");
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return testsupport::ReadDrawLog(session_->Output()).calls > seen.calls; }, 60s, 100ms))
      << "the turned page was not drawn";
  const Box second = SettledBalloon();
  EXPECT_GT(second.CenterX(), first.CenterX() + 50) << "at frame 1 the balloon stands further right";
  EXPECT_TRUE(testsupport::WaitForNoPaints(*session_, 2s, 60s))
      << session_->Diagnosis("the turned page never stops drawing");
}

TEST_F(PlayerWindow, TheSecondStartOpensAsLargeAsTheFirstAndRecentPathsAreAbsolute) {
  const fs::path package = dir_ / "Story.mrpak";
  playtest::WriteBalloonPackage(package);
  // Named relative to the current folder, as typed in a terminal.
  const fs::path relative = fs::relative(package, fs::current_path());
  ASSERT_TRUE(relative.is_relative());

  StartPlayer(relative);
  ASSERT_TRUE(session_->WaitForOutput("frame 0", 60s))
      << session_->Diagnosis("the window never ticked");
  std::string window;
  int width = 0, height = 0;
  ASSERT_TRUE(MainWindow(window, width, height)) << session_->Diagnosis("no main window");
  EXPECT_GE(width, 700);
  EXPECT_GE(height, 500);
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(window));

  // The profile lists the package by its absolute path.
  std::ifstream profile(dir_ / ".config" / "Vurur Varirer Player MFC Application" / "Player.conf");
  const std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(text.find(package.string()), std::string::npos) << text;

  StartPlayer(package);
  ASSERT_TRUE(session_->WaitForOutput("frame 0", 60s))
      << session_->Diagnosis("the second start never ticked");
  int again = 0, againHeight = 0;
  ASSERT_TRUE(MainWindow(window, again, againHeight)) << session_->Diagnosis("no main window");
  EXPECT_NEAR(again, width, 4);
  EXPECT_NEAR(againHeight, height, 4);
}

TEST_F(PlayerWindow, AnyWindowShapeShowsTheBalloonWholeAndF11FillsTheScreen) {
  const fs::path package = dir_ / "Story.mrpak";
  ASSERT_NO_FATAL_FAILURE(StartOnBalloonStory(package));
  std::string window;
  int width = 0, height = 0;
  ASSERT_TRUE(MainWindow(window, width, height)) << session_->Diagnosis("no main window");

  // The card is 300 x 160 units, facing the camera: drawn, it keeps that shape at every window
  // shape, and a window held upright shows it whole (the story's width kept) rather than cut at
  // both sides.
  constexpr double kCardShape = 300.0 / 160.0;
  session_->MoveTo({kScreenW - 1, kScreenH - 1});  // the pointer away from the pictures
  ASSERT_FALSE(BalloonWithin(window).Empty()) << session_->Diagnosis("the balloon is not drawn");
  for (const auto& [w, h] : {std::pair{300, 560}, {780, 300}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_EQ(session_->Xdotool({"windowsize", window, std::to_string(w), std::to_string(h)}).status,
              0);
    testsupport::WaitUntil(
        [&] {
          const auto g = session_->Geometry(window);
          return g && g->width == w && g->height == h;
        },
        30s, 100ms);
    const Box box = BalloonWithin(window);
    ASSERT_FALSE(box.Empty()) << session_->Diagnosis("the balloon is not drawn");
    const auto g = session_->Geometry(window);
    ASSERT_TRUE(g);
    EXPECT_GT(box.x0, g->x + 2) << "the balloon is cut at the left";
    EXPECT_LT(box.x1, g->x + g->width - 3) << "the balloon is cut at the right";
    const double shape = static_cast<double>(box.x1 - box.x0 + 1) / (box.y1 - box.y0 + 1);
    EXPECT_NEAR(shape, kCardShape, 0.12) << "the balloon is stretched: " << box.x0 << "," << box.y0
                                         << " to " << box.x1 << "," << box.y1;
  }
  session_->Screenshot(dir_ / "upright-then-wide.png");

  // F11 fills the screen with the story alone (the menu bar goes; without a window manager
  // the window keeps its size), and F11 again gives the window back as it was.
  const auto before = session_->Geometry(window);
  ASSERT_TRUE(before);
  ASSERT_TRUE(MenuBarShows(window));
  ASSERT_TRUE(session_->KeyUntil(window, "F11", [&] { return !MenuBarShows(window); }))
      << session_->Diagnosis("F11 did not fill the screen with the story");
  session_->Screenshot(dir_ / "full-screen.png");
  ASSERT_TRUE(session_->KeyUntil(window, "F11", [&] { return MenuBarShows(window); }))
      << session_->Diagnosis("F11 did not give the window back");
  testsupport::WaitUntil(
      [&] {
        const auto g = session_->Geometry(window);
        return g && g->width == before->width && g->height == before->height;
      },
      30s, 100ms);
  const auto after = session_->Geometry(window);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->width, before->width);
  EXPECT_EQ(after->height, before->height);
}
