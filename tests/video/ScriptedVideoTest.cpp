// Stories advanced by a script of timed input instead of the automatic reader.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/video/VideoTools.h"
#include "video/StoryRun.h"

namespace videotest {
namespace {

video::VideoSettings Small() {
  video::VideoSettings settings;
  settings.width = 160;
  settings.height = 120;
  return settings;
}

// Plays the demo with the script to its end; returns the story frame reached and the video
// frames made.
std::pair<std::int32_t, std::int64_t> Play(video::VideoSettings settings, const std::string& script) {
  Scratch scratch("video-script");
  settings.clicks = scratch.Path() / "clicks.json";
  std::ofstream(settings.clicks) << script;
  video::StoryRun story;
  story.SetShaderPath(VARIRER_SOURCE_DIR "/DoNotTouch/CoreShader.glsl");
  EXPECT_EQ(story.Open(DemoPackage(), DemoPackage().parent_path(), settings), "");
  while (story.Next(false)) {
  }
  return {story.Scene().m_frame, story.Frames()};
}

TEST(ScriptedVideo, WheelStepsDriveTheWheelModeAndTheEndCutsTheVideo) {
  video::VideoSettings settings = Small();
  settings.mode = 3;
  // The first step leaves frame 0; ten more carry the camera through to the next frame.
  std::string events;
  for (int i = 1; i <= 12; ++i) {
    events += std::string(i > 1 ? "," : "") + R"({"at": )" + std::to_string(i * 0.1) +
              R"(, "wheel": -120})";
  }
  const auto [frame, frames] = Play(settings, R"({"end": 2.0, "events": [)" + events + "]}");
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(frames, 60);
  // Without the wheel the story stays where it starts.
  const auto [still, stillFrames] = Play(settings, R"({"end": 1.0})");
  EXPECT_EQ(still, 0);
  EXPECT_EQ(stillFrames, 30);
}

}  // namespace
}  // namespace videotest
