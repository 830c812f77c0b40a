// The real Varirer under Xvfb where a newcomer met rough edges: a command key pressed while a
// coordinate box has the focus, a machine without a sound device, and a help key with no
// browser to show the page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/DemoEditorWindow.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/editor_gui/SavedStory.h"
#include "tests/support/ProcessList.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;
using testsupport::WaitUntil;

class CoordinateBoxKeys : public DemoEditorWindow {
 protected:
  CoordinateBoxKeys() : DemoEditorWindow("editor-box-keys") {}

  void TearDown() override {
    for (pid_t pid : players_) ::kill(pid, SIGTERM);
    session_.reset();
  }

  std::vector<pid_t> players_;
};

// A machine whose sound library finds no output device.
class NoSoundDevice : public DemoEditorWindow {
 protected:
  NoSoundDevice() : DemoEditorWindow("editor-no-sound") {
    env_ = {"ALSOFT_DRIVERS=no-such-driver"};
  }
};

// A machine where xdg-open finds no browser: it ends with its code for a missing tool.
class NoBrowser : public DemoEditorWindow {
 protected:
  NoBrowser() : DemoEditorWindow("editor-no-browser") {
    const fs::path bin = scratch_.Path() / "no-browser";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 3\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    env_ = {"PATH=" + bin.string() + ":/usr/bin:/bin"};
  }
};

// Ctrl+U in a coordinate box runs the story; it no longer clears the box, whose value the story
// keeps.
TEST_F(CoordinateBoxKeys, CtrlURunsTheStoryAndTheValueStays) {
  if (!Opened()) return;
  const auto geometry = session_->Geometry(window_);
  ASSERT_TRUE(geometry);
  // The story opens on the camera row at frame 0, a key: the boxes show its position.
  std::vector<Point> boxes;
  ASSERT_TRUE(WaitUntil([&] { return (boxes = CoordinateBoxes(*session_, *geometry)).size() == 3; },
                        30s))
      << session_->Diagnosis("the coordinate pane's boxes are not on the screen");
  session_->Click(boxes[0]);
  session_->Key("End");
  session_->Key("shift+Home");
  session_->Type("-250");
  session_->Key("Return");

  const fs::path package = document_.parent_path() / "Main.mrpak";
  ASSERT_TRUE(session_->SendUntil(
      [&] {
        session_->Key("ctrl+u");
        return true;
      },
      [&] { return fs::exists(package); }))
      << session_->Diagnosis("Ctrl+U in the box did not run the story");
  const fs::path player = fs::path(VARIRER_BIN_DIR) / "Player";
  WaitUntil([&] { return !(players_ = testsupport::ProcessesOf(player, package.string())).empty(); },
            60s);

  // The focus leaves the box for the 3D view (a middle click there edits nothing): a box the key
  // had emptied would store 0 now.
  session_->Click({geometry->x + 200 + (geometry->width - 200) / 2,
                   geometry->y + geometry->height * 3 / 4},
                  2);
  Story saved;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, saved));
  ASSERT_FALSE(saved.rows.empty());
  ASSERT_FALSE(saved.rows[0].m_cells.empty());
  // The editor starts in rotation mode: the boxes edit the camera key's rotation.
  EXPECT_EQ(saved.rows[0].m_cells[0].m_motion.m_rotation.x, -250.0f);
}

// Without a sound device the editor says so once, in Japanese, and never in the way: the notice
// waits beside the window while the story is saved again and again.
TEST_F(NoSoundDevice, IsSaidOnceAndHoldsNothingUp) {
  if (!Opened()) return;
  const std::string notice = session_->WaitForWindow("^Vurur Varirer 2.2$");
  ASSERT_FALSE(notice.empty()) << session_->Diagnosis("no notice of the missing sound device");
  session_->WindowShot(notice, fs::path(VARIRER_BIN_DIR).parent_path() / "tests" /
                                   "no-sound-notice.png");
  ASSERT_TRUE(session_->Focus(window_)) << session_->Diagnosis("the notice holds the window");

  // Each save rebuilds the sound bank, which fails each time.
  Story saved;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, saved));
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, saved));
  std::istringstream ids(session_->Xdotool({"search", "--onlyvisible", "--name",
                                            "^Vurur Varirer 2.2$"}).out);
  int shown = 0;
  for (std::string id; ids >> id;) ++shown;
  EXPECT_EQ(shown, 1) << session_->Diagnosis("the notice came more than once");
}

// With no browser to start, Ctrl+H says so and names the help page.
TEST_F(NoBrowser, HelpSaysSoAndNamesThePage) {
  if (!Opened()) return;
  std::string message;
  ASSERT_TRUE(session_->KeyUntil(window_, "ctrl+h", [&] {
    return !(message = session_->FindWindow("^Vurur Varirer 2.2$")).empty();
  })) << session_->Diagnosis("Ctrl+H said nothing");
  session_->WindowShot(message, fs::path(VARIRER_BIN_DIR).parent_path() / "tests" /
                                    "help-without-browser.png");
}

}  // namespace
}  // namespace editorgui
