#pragma once
// The fixture of the window tests: the real Varirer under Xvfb on the demo story built in a
// scratch folder, its window open on the document and holding the focus. Skipped without Xvfb,
// xdotool or ffmpeg.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/SavedStory.h"
#include "tests/support/XSession.h"

namespace editorgui {

class DemoEditorWindow : public ::testing::Test {
 protected:
  explicit DemoEditorWindow(const std::string& scratchName) : scratch_(scratchName) {}

  void SetUp() override {
    using namespace std::chrono_literals;
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
      if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    testsupport::ProgramResult built;
    document_ = e2e::BuildDemoDocument(scratch_.Path(), built, editStory_);
    ASSERT_EQ(built.status, 0) << built.err;
    session_.emplace(kScreenW, kScreenH, scratch_.Path() / "x-session");
    ASSERT_TRUE(session_->Started()) << "Xvfb did not start";
    session_->Start(std::string(VARIRER_BIN_DIR) + "/Varirer", {document_.string()},
                    scratch_.Path(), scratch_.Path() / "varirer.log", env_);
    ASSERT_TRUE(session_->ProgramStarted());
    // The title names the document once it was opened: after the window's OpenGL set-up, which
    // llvmpipe makes slow on a busy machine.
    window_ = session_->WaitForWindow("Demo.varirer - Vurur Varirer 2.2", 90s);
    ASSERT_FALSE(window_.empty()) << session_->Diagnosis("the document did not open");
    ASSERT_TRUE(session_->Focus(window_))
        << session_->Diagnosis("the window did not take the focus");
  }

  // Saves with Ctrl+S in place (sent again until the file changes) and reads the document at
  // path back into story.
  void SaveAndRead(const std::filesystem::path& path, Story& story) {
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    const auto saved = fs::last_write_time(path);
    std::this_thread::sleep_for(20ms);  // a later write time than the one before
    ASSERT_TRUE(
        session_->KeyUntil(window_, "ctrl+s", [&] { return fs::last_write_time(path) != saved; }))
        << session_->Diagnosis("the document was not saved");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadStory(path, story); }, 10s));
  }

  // True when SetUp went through: the window is there to test.
  bool Opened() const { return !IsSkipped() && !HasFailure(); }

  static constexpr int kScreenW = 1024, kScreenH = 768;

  e2e::ScratchFolder scratch_;
  // Set before SetUp: entries that take the place of the session's own in Varirer's environment,
  // and a change to the demo's story.json before it is built.
  std::vector<std::string> env_;
  std::function<void(const std::filesystem::path& story)> editStory_;
  std::filesystem::path document_;
  std::string window_;
  std::optional<testsupport::XSession> session_;
};

}  // namespace editorgui
