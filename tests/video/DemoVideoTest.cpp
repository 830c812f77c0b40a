// The demo as a video: the streams ffprobe sees, the same frames on every run, pictures that are
// the renderer's own, and every voice line heard where its balloon appears.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/Encoding.h"
#include "player/CPlayback.h"
#include "scene/RowRoles.h"
#include "tests/video/VideoTools.h"
#include "video/StoryRun.h"

namespace videotest {
namespace {

using nlohmann::json;
constexpr int kWidth = 320, kHeight = 240, kFps = 30;
const std::string kSize = "320x240";

// The demo rendered by the CLI and played in this process for comparison, each made once per
// process on first use (CTest runs every test in a process of its own).
struct Demo {
  Scratch scratch{"video-demo"};
  fs::path mp4;
  json made;                                          // varirer-cli's answer
  bool played = false;
  std::map<int, std::vector<std::uint8_t>> pictures;  // the renderer's own, by video frame
  std::map<std::int32_t, std::int64_t> shownAt;       // story frame -> first video frame showing it
  std::map<std::int32_t, std::u16string> voiceOf;     // story frame -> its balloon's sound
  std::int64_t frames = 0;
};

const std::vector<int> kCompared = {15, 240, 520, 800};

class DemoVideo : public ::testing::Test {
 protected:
  static Demo& TheDemo() {
    static Demo demo;
    return demo;
  }

  // The MP4 varirer-cli makes of the demo.
  static void MakeMp4() {
    Demo& d = TheDemo();
    if (!d.mp4.empty()) return;
    d.mp4 = d.scratch.Path() / "demo.mp4";
    const auto run = RunCli({"video", DemoPackage().string(), "-o", d.mp4.string(), "--size", kSize});
    ASSERT_EQ(run.status, 0) << run.err;
    d.made = json::parse(run.out);
  }

  // The same story played here: the renderer's pictures and when each story frame shows.
  static void Play() {
    Demo& d = TheDemo();
    if (d.played) return;
    d.played = true;
    video::VideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    video::StoryRun story;
    story.SetShaderPath(VARIRER_SOURCE_DIR "/DoNotTouch/CoreShader.glsl");
    ASSERT_EQ(story.Open(DemoPackage(), DemoPackage().parent_path(), settings), "");
    while (story.Next()) {
      const std::int64_t k = story.Frames() - 1;
      const std::int32_t frame = story.Scene().m_frame;
      if (d.shownAt.count(frame) == 0) {
        d.shownAt[frame] = k;
        const auto& rows = story.Rows();
        for (std::size_t i = 1; i < rows.size(); ++i) {
          const auto& cell = rows[i].CellOrDefault(frame);
          if (scene::IsBalloonRow(rows[i].m_name) && rows[i].IsKey(frame) && !cell.m_sound.empty()) {
            d.voiceOf[frame] = cell.m_sound;
          }
        }
      }
      for (int c : kCompared) {
        if (c == k) d.pictures[c] = story.Picture();
      }
    }
    d.frames = story.Frames();
  }

  static json Probe(const fs::path& file) {
    const auto run = RunFfmpeg("ffprobe", {"-v", "error", "-count_packets", "-show_streams",
                                           "-show_format", "-of", "json", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  }
};

double Number(const json& value) { return std::stod(value.get<std::string>()); }

// Checks ffprobe's view of a video: one picture stream and one sound stream as made.
void ExpectStreams(const json& probe, const std::string& videoCodec, const std::string& audioCodec,
                   std::int64_t frames) {
  ASSERT_EQ(probe["streams"].size(), 2u) << probe.dump();
  const json& v = probe["streams"][0]["codec_type"] == "video" ? probe["streams"][0] : probe["streams"][1];
  const json& a = probe["streams"][0]["codec_type"] == "audio" ? probe["streams"][0] : probe["streams"][1];
  EXPECT_EQ(v["codec_name"], videoCodec);
  EXPECT_EQ(v["width"], kWidth);
  EXPECT_EQ(v["height"], kHeight);
  EXPECT_EQ(v["r_frame_rate"], "30/1");
  EXPECT_EQ(std::stoll(v["nb_read_packets"].get<std::string>()), frames);
  EXPECT_EQ(a["codec_name"], audioCodec);
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], 2);
  const double seconds = static_cast<double>(frames) / kFps;
  EXPECT_NEAR(Number(probe["format"]["duration"]), seconds, 0.05);
}

TEST_F(DemoVideo, Mp4HoldsTheRenderersPicturesOfTheWholeStoryInH264WithAac) {
  ASSERT_NO_FATAL_FAILURE(MakeMp4());
  ASSERT_NO_FATAL_FAILURE(Play());
  const Demo& d = TheDemo();
  const std::int64_t frames = d.made["frames"];
  EXPECT_EQ(frames, d.frames) << "the CLI's video and the story played here end together";
  // The demo's voices alone last over 25 seconds, and it ends rather than starting over.
  EXPECT_GT(frames, 25 * kFps);
  EXPECT_LT(frames, 90 * kFps);
  ExpectStreams(Probe(d.mp4), "h264", "aac", frames);
  // Every frame of the story was shown but the one its jump passes over, and the video stops
  // at the last one instead of following its jump back to the start.
  std::vector<std::int32_t> shown;
  for (const auto& [frame, at] : d.shownAt) shown.push_back(frame);
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9}));

  // Decoded pictures are the renderer's frames of the same ticks, within the encoder's loss.
  const auto decoded = DecodeFrames(d.mp4, kCompared, d.scratch.Path());
  for (std::size_t i = 0; i < kCompared.size(); ++i) {
    const auto& drawn = d.pictures.at(kCompared[i]);
    ASSERT_EQ(decoded[i].size(), drawn.size()) << "frame " << kCompared[i];
    EXPECT_LT(MeanDifference(decoded[i], drawn), 3.0) << "frame " << kCompared[i];
    // The tolerance tells frames apart: another moment of the story is far off.
    const auto& other = d.pictures.at(kCompared[(i + 1) % kCompared.size()]);
    EXPECT_GT(MeanDifference(decoded[i], other), 8.0) << "frame " << kCompared[i];
  }
}

TEST(DemoWebm, HoldsVp9AndOpus) {
  Scratch scratch("video-webm");
  const fs::path webm = scratch.Path() / "demo.webm";
  const auto run = RunCli({"video", DemoPackage().string(), "-o", webm.string(), "--size", kSize,
                           "--seconds", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto probe = RunFfmpeg("ffprobe", {"-v", "error", "-count_packets", "-show_streams",
                                           "-show_format", "-of", "json", webm.string()});
  ASSERT_EQ(probe.status, 0) << probe.err;
  ExpectStreams(json::parse(probe.out), "vp9", "opus", 4 * kFps);
}

TEST_F(DemoVideo, TwoRunsGiveTheSameFrames) {
  ASSERT_NO_FATAL_FAILURE(MakeMp4());
  const fs::path again = TheDemo().scratch.Path() / "again.mp4";
  const auto run = RunCli({"video", DemoPackage().string(), "-o", again.string(), "--size", kSize});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto hashes = [](const fs::path& file) {
    const auto r = RunFfmpeg("ffmpeg", {"-v", "error", "-i", file.string(), "-map", "0:v", "-f",
                                        "framemd5", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string first = hashes(TheDemo().mp4);
  EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 700);
  EXPECT_EQ(first, hashes(again));
}

TEST_F(DemoVideo, VoiceLinesAreHeardWhereTheirBalloonsAppear) {
  ASSERT_NO_FATAL_FAILURE(MakeMp4());
  ASSERT_NO_FATAL_FAILURE(Play());
  const Demo& d = TheDemo();
  constexpr int kRate = 8000;
  const std::vector<float> heard = DecodeMono(d.mp4, kRate, d.scratch.Path());
  ASSERT_GT(heard.size(), static_cast<std::size_t>(20 * kRate));
  ASSERT_GE(d.voiceOf.size(), 8u);
  for (const auto& [frame, sound] : d.voiceOf) {
    std::vector<float> voice =
        DecodeMono(DemoSounds() / platform::ToUtf8(sound), kRate, d.scratch.Path());
    ASSERT_GT(voice.size(), static_cast<std::size_t>(kRate)) << platform::ToUtf8(sound);
    voice.resize(kRate);  // its first second
    // The balloon is first shown by the frame after the tick that entered it.
    const double appears = static_cast<double>(d.shownAt.at(frame)) / kFps;
    const auto expected = static_cast<std::int64_t>(appears * kRate);
    const Match match = BestMatch(heard, voice, expected - kRate / 2, expected + kRate / 2);
    EXPECT_GT(match.correlation, 0.6) << platform::ToUtf8(sound) << " is not heard";
    EXPECT_NEAR(static_cast<double>(match.at) / kRate, appears - 0.015, 0.03)
        << platform::ToUtf8(sound) << " at frame " << frame;
  }
}

}  // namespace
}  // namespace videotest
