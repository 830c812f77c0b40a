#pragma once
// What a video of a story is made with: picture size, frame rate, container, player mode and how
// the story is advanced.
#include <cstdint>
#include <filesystem>
#include <string>

namespace video {

enum class Container { Mp4, WebM };

// The sample rate of the mix: the rate Opus needs, and 30 ms ticks are a whole number of samples.
constexpr int kSampleRate = 48000;
// The player's tick.
constexpr int kTickMs = 30;

struct VideoSettings {
  std::int32_t width = 1280;
  std::int32_t height = 720;
  std::int32_t fps = 30;
  Container container = Container::Mp4;
  std::int32_t mode = 0;  // 0: the story's own player mode
  // A script of timed clicks, wheel steps, key holds and answers; empty: balloons are advanced
  // automatically.
  std::filesystem::path clicks;
  // The longest video made, in seconds (a story that never ends is cut there).
  double maxSeconds = 1800;
};

// WebM when the path ends in ".webm" (any case), else MP4.
Container ContainerForPath(const std::filesystem::path& path);

// Why the settings cannot make a video, or an empty string. Sizes must be even (the pictures are
// encoded with half-resolution colour) and at most 8192; the frame rate 1 to 120.
std::string CheckSettings(const VideoSettings& settings);

}  // namespace video
