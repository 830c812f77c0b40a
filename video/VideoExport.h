#pragma once
// A story written to a video file: the story played headless (StoryRun), each frame and the mix
// handed to ffmpeg as they are made. ffmpeg writes a hidden file beside the output, which becomes
// the output only when the video is complete: a failed or cancelled render leaves no file.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "video/VideoSettings.h"

namespace video {

struct VideoProgress {
  std::int64_t frames = 0;
  double videoSeconds = 0;
  double wallSeconds = 0;
  double fraction = 0;  // how far through the story, 0 to 1
};

struct VideoRequest {
  std::filesystem::path package;     // the story's package (.mrpak)
  std::filesystem::path linkFolder;  // where package links are looked up (the player's folder)
  std::filesystem::path output;
  std::filesystem::path ffmpeg;      // FindFfmpeg's answer
  VideoSettings settings;
};

struct VideoOutcome {
  bool written = false;
  bool cancelled = false;
  std::string error;  // why not, for the user
  std::int64_t frames = 0;
  double videoSeconds = 0;
  double wallSeconds = 0;
};

// Renders the video. progress is called after every frame (on the calling thread); cancel is
// polled between frames; note receives remarks for the user.
VideoOutcome WriteStoryVideo(const VideoRequest& request,
                             const std::function<void(const VideoProgress&)>& progress,
                             const std::atomic<bool>& cancel,
                             const std::function<void(const std::string&)>& note);

}  // namespace video
