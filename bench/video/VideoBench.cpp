// The demo made into a video at 1280 x 720, 30 fps: seconds of video per second of wall time,
// beside the renderer's own frame rate on the same frames (the story played and every frame
// drawn and read back, nothing mixed or encoded). Encoding and mixing run beside the drawing, so
// the video should cost little more than the drawing alone.
//
//   bench_video [SECONDS]   at most SECONDS of the demo (all of it by default)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "video/FfmpegEncoder.h"
#include "video/StoryRun.h"
#include "video/VideoExport.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  video::VideoSettings settings;
  settings.width = 1280;
  settings.height = 720;
  settings.fps = 30;
  if (argc > 1) settings.maxSeconds = std::atof(argv[1]);
  const fs::path package = fs::path(VARIRER_BIN_DIR) / "Main.mrpak";
  const std::string shader = VARIRER_SOURCE_DIR "/DoNotTouch/CoreShader.glsl";

  // Drawing alone: the same ticks and frames, read back, nothing mixed or encoded.
  std::int64_t drawnFrames = 0;
  double drawSeconds = 0;
  {
    video::StoryRun run;
    run.SetShaderPath(shader);
    if (const std::string error = run.Open(package, package.parent_path(), settings); !error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const auto start = Clock::now();
    while (run.Next(true)) run.TakeMix();
    drawSeconds = Since(start);
    drawnFrames = run.Frames();
  }

  // The whole video: drawn, mixed and encoded to H.264 and AAC.
  video::VideoRequest request;
  request.package = package;
  request.linkFolder = package.parent_path();
  request.output = fs::temp_directory_path() / "varirer-bench-video.mp4";
  request.ffmpeg = video::FindFfmpeg({});
  request.settings = settings;
  std::atomic<bool> cancel{false};
  const video::VideoOutcome outcome =
      video::WriteStoryVideo(request, {}, cancel, [](const std::string&) {});
  if (!outcome.written) {
    std::fprintf(stderr, "the video was not written: %s\n", outcome.error.c_str());
    return 1;
  }
  std::error_code ec;
  fs::remove(request.output, ec);

  const double videoSeconds = outcome.videoSeconds;
  std::printf("demo at %dx%d, %d fps: %lld frames, %.1f s of video\n", settings.width,
              settings.height, settings.fps, static_cast<long long>(drawnFrames), videoSeconds);
  std::printf("\n%-34s %10s %14s\n", "", "wall s", "video s / s");
  std::printf("%-34s %10.2f %14.2f   (%.1f frames/s)\n", "drawing alone (renderer)", drawSeconds,
              videoSeconds / drawSeconds, drawnFrames / drawSeconds);
  std::printf("%-34s %10.2f %14.2f   (%.1f frames/s)\n", "video (drawn, mixed, encoded)",
              outcome.wallSeconds, videoSeconds / outcome.wallSeconds,
              outcome.frames / outcome.wallSeconds);
  std::printf("\nvideo speed: %.2fx real time (goal: at least 1x)\n",
              videoSeconds / outcome.wallSeconds);
  std::printf("video / drawing alone: %.2f (goal: at most 1.3)\n",
              outcome.wallSeconds / drawSeconds);
  return 0;
}
