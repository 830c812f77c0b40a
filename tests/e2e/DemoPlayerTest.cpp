// The demo played in the real Player under Xvfb, the way a reader plays it: the title fades in,
// clicks on the balloons move the story on, the question's prompt is answered, a check box is
// ticked, the back button returns a frame, and a balloon jumps over a page. Where to click comes
// from the engine's projection of each balloon through the frame's camera key; the frames are
// followed through the "frame N" lines Player writes on stderr.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/e2e/DemoStory.h"
#include "tests/support/XSession.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr Rgb kSkyTop{40, 110, 210};
constexpr Rgb kUnticked{229, 229, 229};
constexpr Rgb kTicked{0, 0, 0};

// How often text occurs in a file.
int Count(const fs::path& file, const std::string& text) {
  std::ifstream in(file);
  const std::string contents((std::istreambuf_iterator<char>(in)), {});
  int n = 0;
  for (std::size_t at = contents.find(text); at != std::string::npos;
       at = contents.find(text, at + text.size())) {
    ++n;
  }
  return n;
}

using testsupport::WaitUntil;

std::string FrameLine(int frame) { return "frame " + std::to_string(frame) + "\n"; }

class DemoPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
      if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    testsupport::ProgramResult built;
    const fs::path document = BuildDemoDocument(scratch_.Path(), built);
    ASSERT_EQ(built.status, 0) << built.err;
    package_ = scratch_.Path() / "Main.mrpak";
    const auto packed = RunCli({"pack", document.string(), "-o", package_.string()});
    ASSERT_EQ(packed.status, 0) << packed.err;
    ReadPackage(package_, story_);

    session_.emplace(kScreenW, kScreenH, scratch_.Path() / "x-session");
    ASSERT_TRUE(session_->Started()) << "Xvfb did not start";
    session_->Start(std::string(VARIRER_BIN_DIR) + "/Player", {package_.string()},
                    scratch_.Path(), Log());
    ASSERT_TRUE(session_->ProgramStarted());
  }

  void TearDown() override { session_.reset(); }

  fs::path Log() const { return scratch_.Path() / "player.log"; }

  testsupport::ProgramResult Xdotool(const std::vector<std::string>& args) {
    return session_->Xdotool(args);
  }

  std::string FindWindow(const std::string& name) { return session_->FindWindow(name); }

  Image Screenshot() {
    const fs::path png = scratch_.Path() / "screen.png";
    EXPECT_TRUE(session_->Screenshot(png)) << "no screenshot in " << png;
    return ReadPng(png);
  }

  // Finds the view in the main window: it fills the window below the menu bar, whose end shows
  // as the first row of sky at the window's left edge (the story rests at frame 1).
  void LocateView() {
    const std::string id = session_->WaitForWindow("Vurur Varirer Player");
    ASSERT_FALSE(id.empty()) << session_->Diagnosis("the player's window did not show");
    const auto geometry = session_->Geometry(id);
    ASSERT_TRUE(geometry) << session_->Diagnosis("the player's window has no geometry");
    const int x = geometry->x, y = geometry->y;
    const int width = geometry->width, height = geometry->height;
    ASSERT_GT(width, 100);
    const Image screen = Screenshot();
    ASSERT_EQ(screen.width, kScreenW);
    int top = -1;
    for (int row = y; row < y + height / 4 && row < kScreenH; ++row) {
      if (Near(screen.At(x + 3, row), kSkyTop, 24)) {
        top = row;
        break;
      }
    }
    ASSERT_GE(top, y) << session_->Diagnosis("the view's sky was not found below the menu bar");
    viewX_ = x;
    viewY_ = top;
    viewW_ = width;
    viewH_ = y + height - top;
  }

  // Where a point of row's model shows on the screen at frame, the camera resting on its key.
  void ScreenPoint(int row, int frame, scene::Float3 local, int& x, int& y) {
    float vx = 0, vy = 0;
    ASSERT_TRUE(WindowPoint(story_, row, frame, local, viewW_, viewH_, vx, vy));
    ASSERT_TRUE(vx >= 0 && vy >= 0 && vx < viewW_ && vy < viewH_)
        << "row " << row << " is outside the view at frame " << frame;
    x = viewX_ + static_cast<int>(vx);
    y = viewY_ + static_cast<int>(vy);
  }

  void ClickAt(int x, int y) {
    const auto run = Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // Clicks the point until done() holds: clicks are ignored while the camera still moves.
  bool ClickUntil(int x, int y, const std::function<bool()>& done) {
    return session_->SendUntil([&] { return ClickAt(x, y), true; }, done);
  }

  // Clicks the balloon of row at frame until Player enters frame `next` (its n-th entry).
  void Advance(int row, int frame, int next, int nth = 1) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(ScreenPoint(row, frame, {0, 0, 0}, x, y));
    ASSERT_TRUE(ClickUntil(x, y, [&] { return Count(Log(), FrameLine(next)) >= nth; }))
        << session_->Diagnosis("a click on row " + std::to_string(row) + " at frame " +
                               std::to_string(frame) + " did not reach frame " +
                               std::to_string(next));
  }

  bool PixelIs(int x, int y, Rgb colour) {
    const Image screen = Screenshot();
    return screen.width == kScreenW && Near(screen.At(x, y), colour, 12);
  }

  ScratchFolder scratch_{"e2e-demo-player"};
  fs::path package_;
  Package story_;
  std::optional<testsupport::XSession> session_;
  int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
};

TEST_F(DemoPlayer, ClicksThroughTheBalloonsTheQuestionAndTheCheckBoxes) {
  // The title fades in on frame 0; when the fade ends the story moves to frame 1 by itself.
  ASSERT_TRUE(session_->WaitForOutput(FrameLine(0), 60s))
      << session_->Diagnosis("the window never ticked");
  ASSERT_TRUE(session_->WaitForOutput(FrameLine(1), 60s))
      << session_->Diagnosis("the fade-in never ended");
  ASSERT_NO_FATAL_FAILURE(LocateView());

  // Frame 1: the rabbit's balloon; frame 2: the robot's.
  ASSERT_NO_FATAL_FAILURE(Advance(kUsagiBalloonRow, 1, 2));

  // The back button at the bottom left returns to frame 1; the rabbit's balloon goes on again.
  ASSERT_TRUE(ClickUntil(viewX_ + 10, viewY_ + viewH_ - 10, [&] {
    return Count(Log(), FrameLine(1)) >= 2;
  })) << session_->Diagnosis("the back button did not return to frame 1");
  ASSERT_NO_FATAL_FAILURE(Advance(kUsagiBalloonRow, 1, 2, 2));
  ASSERT_NO_FATAL_FAILURE(Advance(kRoboBalloonRow, 2, 3));

  // Frame 3 asks the reader's name: the prompt opens, the test types it and confirms.
  int x = 0, y = 0;
  ASSERT_NO_FATAL_FAILURE(ScreenPoint(kUsagiBalloonRow, 3, {0, 0, 0}, x, y));
  std::string prompt;
  ASSERT_TRUE(ClickUntil(x, y, [&] { return !(prompt = FindWindow("記入してください")).empty(); }))
      << session_->Diagnosis("the question's prompt did not open");
  EXPECT_EQ(Count(Log(), FrameLine(4)), 0) << "the story waits for the answer";
  ASSERT_TRUE(session_->Focus(prompt)) << session_->Diagnosis("the prompt is not active");
  ASSERT_EQ(Xdotool({"type", "--delay", "50", "Taro"}).status, 0);
  ASSERT_EQ(Xdotool({"key", "Return"}).status, 0);
  ASSERT_TRUE(session_->WaitForOutput(FrameLine(4), 60s))
      << session_->Diagnosis("the answer did not go on");
  EXPECT_TRUE(session_->WaitGone("記入してください"));

  // Frame 4: two check boxes. Ticking the first blackens its square; the second stays unticked.
  int ringoX = 0, ringoY = 0, mikanX = 0, mikanY = 0;
  ASSERT_NO_FATAL_FAILURE(ScreenPoint(kRingoRow, 4, kCheckSquare, ringoX, ringoY));
  ASSERT_NO_FATAL_FAILURE(ScreenPoint(kMikanRow, 4, kCheckSquare, mikanX, mikanY));
  ASSERT_TRUE(WaitUntil([&] { return PixelIs(ringoX, ringoY, kUnticked); }, 60s))
      << session_->Diagnosis("the first check box's square is not where the camera rests");
  ASSERT_TRUE(ClickUntil(ringoX, ringoY, [&] { return PixelIs(ringoX, ringoY, kTicked); }))
      << session_->Diagnosis("a click on the check box did not tick it");
  EXPECT_TRUE(PixelIs(mikanX, mikanY, kUnticked));
  // A double-click is one click: the second box is ticked once, not ticked and unticked again.
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(mikanX), std::to_string(mikanY), "click",
                     "--repeat", "2", "--delay", "60", "1"})
                .status,
            0);
  ASSERT_TRUE(WaitUntil([&] { return PixelIs(mikanX, mikanY, kTicked); }, 60s))
      << session_->Diagnosis("a double-click did not tick the box");
  // Both clicks have been taken in by now; a second toggle would show within the next frames.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(PixelIs(mikanX, mikanY, kTicked)) << "a double-click toggled the box twice";
  EXPECT_EQ(Count(Log(), FrameLine(5)), 0) << "ticking a box does not move the story";

  // The robot's balloon carries CheckBox=true and moves on; the next balloon jumps to frame 7.
  ASSERT_NO_FATAL_FAILURE(Advance(kRoboBalloonRow, 4, 5));
  ASSERT_NO_FATAL_FAILURE(Advance(kUsagiBalloonRow, 5, 7));
  EXPECT_EQ(Count(Log(), FrameLine(6)), 0) << "frame 6 is jumped over";

  // The goodbye fades out into the last frame, whose balloon starts the story over.
  ASSERT_NO_FATAL_FAILURE(Advance(kRoboBalloonRow, 7, 8));
  ASSERT_TRUE(session_->WaitForOutput(FrameLine(9), 60s))
      << session_->Diagnosis("the fade-out never ended");
  ASSERT_NO_FATAL_FAILURE(Advance(kUsagiBalloonRow, 9, 0, 2));
  EXPECT_TRUE(session_->Running());
}

}  // namespace
}  // namespace e2e
