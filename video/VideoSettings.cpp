/*
 * Maps output names to containers and checks the settings before any work starts.
 */
#include "video/VideoSettings.h"

#include <algorithm>
#include <cctype>

namespace video {

Container ContainerForPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // "clip.WebM" gives WebM; ".mkv" or no extension gives Mp4.
  return extension == ".webm" ? Container::WebM : Container::Mp4;
}

std::string CheckSettings(const VideoSettings& settings) {
  const auto sizeOk = [](std::int32_t v) { return v >= 16 && v <= 8192 && v % 2 == 0; };
  if (!sizeOk(settings.width) || !sizeOk(settings.height)) {
    return "the size must be even, 16 to 8192 pixels each way";
  }
  if (settings.fps < 1 || settings.fps > 120) return "the frame rate must be 1 to 120";
  // 0 keeps the story's own player mode.
  if (settings.mode < 0 || settings.mode > 6) return "the player mode must be 1 to 6";
  // Written negated so that a NaN length is refused as well.
  if (!(settings.maxSeconds > 0)) return "the length must be above 0 seconds";
  return {};
}

}  // namespace video
