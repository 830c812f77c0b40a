// "動画書き出し" in the real Varirer under Xvfb: the settings dialog, the file, the progress
// window, the video it writes and the word at its end, and a cancelled render that leaves no
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/DemoEditorWindow.h"
#include "tests/support/RunProgram.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::WaitUntil;

// The files of a folder, hidden ones included.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class VideoExportWindow : public DemoEditorWindow {
 protected:
  VideoExportWindow() : DemoEditorWindow("editor-video") {}

  void SetUp() override {
    DemoEditorWindow::SetUp();
    if (!Opened()) return;
    out_ = scratch_.Path() / "videos";
    fs::create_directories(out_);
  }

  // File > 動画書き出し: the smallest size, the given format (0 MP4, 1 WebM), saved as path.
  void StartVideo(const fs::path& path, int format) {
    std::string dialog;
    session_->MenuUntil(window_, "f", "m",
                        [&] { return !(dialog = session_->FindWindow("^動画書き出し$")).empty(); });
    ASSERT_FALSE(dialog.empty()) << session_->Diagnosis("no video dialog");
    ASSERT_TRUE(session_->Focus(dialog)) << session_->Diagnosis("the video dialog is not active");
    session_->Key("End");  // the size list has the focus: its last, smallest size
    session_->Key("Tab");
    session_->Key("Tab");
    for (int i = 0; i < format; ++i) session_->Key("Down");
    session_->Key("Return");
    ASSERT_TRUE(session_->WaitGone("^動画書き出し$")) << session_->Diagnosis("the dialog stayed");
    const std::string save = session_->WaitForWindow("^動画の保存先$");
    ASSERT_FALSE(save.empty()) << session_->Diagnosis("no save dialog");
    ASSERT_TRUE(session_->Focus(save)) << session_->Diagnosis("the save dialog is not active");
    session_->Type(path.string());
    session_->Key("Return");
    ASSERT_TRUE(session_->WaitGone("^動画の保存先$")) << session_->Diagnosis("the save dialog stayed");
  }

  fs::path out_;
};

TEST_F(VideoExportWindow, WritesTheStoryAsAVideoAndACancelLeavesNoFile) {
  // Cancelled once the render is under way: no file, not even the partial one.
  ASSERT_NO_FATAL_FAILURE(StartVideo(out_ / "cancelled.mp4", 0));
  const std::string progress = session_->WaitForWindow("^書出し中$");
  ASSERT_FALSE(progress.empty()) << session_->Diagnosis("no progress window");
  ASSERT_TRUE(WaitUntil([&] { return !Listing(out_).empty(); }, 60s))
      << session_->Diagnosis("ffmpeg wrote nothing");
  ASSERT_TRUE(session_->Focus(progress)) << session_->Diagnosis("the progress is not active");
  session_->Key("Escape");
  ASSERT_TRUE(session_->WaitGone("^書出し中$")) << session_->Diagnosis("the progress stayed");
  EXPECT_TRUE(Listing(out_).empty()) << Listing(out_).front();

  // Made to the end: a WebM video of the whole story at the chosen size.
  const fs::path video = out_ / "story.webm";
  ASSERT_NO_FATAL_FAILURE(StartVideo(video, 1));
  const std::string writing = session_->WaitForWindow("^書出し中$");
  ASSERT_FALSE(writing.empty());
  // The progress window with its line of text and its button, kept for a person to look at.
  session_->WindowShot(writing, fs::path(VARIRER_BIN_DIR).parent_path() / "tests" /
                                    "video-progress.png");
  ASSERT_TRUE(session_->WaitGone("^書出し中$", 300s)) << session_->Diagnosis("the video took too long");
  ASSERT_TRUE(fs::exists(video)) << session_->Diagnosis("no video was written");
  // The end is said, with where the video went.
  const std::string done = session_->WaitForWindow("^書き出し完了$");
  ASSERT_FALSE(done.empty()) << session_->Diagnosis("the end of the video was not said");
  session_->WindowShot(done, fs::path(VARIRER_BIN_DIR).parent_path() / "tests" / "video-done.png");
  ASSERT_TRUE(session_->KeyUntil(done, "Return",
                                 [&] { return session_->FindWindow("^書き出し完了$").empty(); }))
      << session_->Diagnosis("the end message stayed");
  EXPECT_EQ(Listing(out_).size(), 1u);
  const auto probe = testsupport::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", video.string()});
  ASSERT_EQ(probe.status, 0) << probe.err;
  const auto json = nlohmann::json::parse(probe.out);
  ASSERT_EQ(json["streams"].size(), 2u);
  EXPECT_EQ(json["streams"][0]["codec_name"], "vp9");
  EXPECT_EQ(json["streams"][0]["width"], 640);
  EXPECT_EQ(json["streams"][0]["height"], 360);
  EXPECT_EQ(json["streams"][1]["codec_name"], "opus");
  EXPECT_GT(std::stod(json["format"]["duration"].get<std::string>()), 25.0);
  EXPECT_TRUE(session_->Running());
}

}  // namespace
}  // namespace editorgui
