// varirer-cli video STORY.varirer|STORY.mrpak -o OUT.mp4|OUT.webm [--size WxH] [--fps N]
//                   [--mode 1..6] [--clicks auto|SCRIPT.json] [--seconds N]
//
// Renders the story to a video as the player would play it: H.264 and AAC in MP4, or VP9 and
// Opus in WebM when the output ends in .webm. A document is first packed as the editor's run
// command packs it. The output is never the story itself nor a file it reads (model, texture,
// sound, click script). A progress bar goes to stderr; Ctrl+C stops the render and removes the
// partial file. Prints one line of JSON on success.
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/DocumentOpen.h"
#include "editor/StoryFiles.h"
#include "engine/audio/CAudio.h"
#include "gpu/headless/HeadlessDevice.h"
#include "platform/Paths.h"
#include "scene/Document.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"
#include "video/FfmpegEncoder.h"
#include "video/VideoExport.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    "usage: varirer-cli video STORY.varirer|STORY.mrpak -o OUT.mp4|OUT.webm [--size WxH] "
    "[--fps N] [--mode 1..6] [--clicks auto|SCRIPT.json] [--seconds N]";

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

bool ParseInt(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end;
}

std::string ParseOptions(const Args& args, std::filesystem::path& input, video::VideoRequest& r) {
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "-o" && hasValue) {
      r.output = args[++i];
      haveOutput = true;
    } else if (a == "--size" && hasValue) {
      const std::string& size = args[++i];
      const auto x = size.find('x');
      if (x == std::string::npos || !ParseInt(size.substr(0, x), r.settings.width) ||
          !ParseInt(size.substr(x + 1), r.settings.height)) {
        return "--size needs WxH";
      }
    } else if (a == "--fps" && hasValue) {
      if (!ParseInt(args[++i], r.settings.fps)) return "--fps needs a whole number";
    } else if (a == "--mode" && hasValue) {
      if (!ParseInt(args[++i], r.settings.mode) || r.settings.mode < 1 || r.settings.mode > 6) {
        return "--mode needs 1 to 6";
      }
    } else if (a == "--clicks" && hasValue) {
      const std::string& clicks = args[++i];
      r.settings.clicks = clicks == "auto" ? std::filesystem::path() : std::filesystem::path(clicks);
    } else if (a == "--seconds" && hasValue) {
      std::int32_t seconds = 0;
      if (!ParseInt(args[++i], seconds) || seconds < 1) return "--seconds needs a whole number from 1";
      r.settings.maxSeconds = seconds;
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option " + a;
    } else if (input.empty()) {
      input = a;
    } else {
      return "more than one input file";
    }
  }
  if (input.empty() || !haveOutput) return kUsage;
  return video::CheckSettings(r.settings);
}

// Packs a document as the run command does; returns why not. read becomes the file of the story
// that output is, if it is one: then nothing is packed.
std::string PackDocument(const std::filesystem::path& input, const std::filesystem::path& package,
                         const std::filesystem::path& output, std::filesystem::path& read) {
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  scene.m_device = std::make_shared<gpu::HeadlessDevice>();
  std::unique_ptr<engine::audio::CAudio> audio;
  const auto openOutput = [] { return engine::audio::AudioOutput::OpenLoopback(44100); };
  const editor::OpenOutcome opened = editor::OpenDocument(input, scene, rows, audio, openOutput);
  std::string error;
  switch (opened.status) {
    case editor::OpenStatus::Opened:
      break;
    case editor::OpenStatus::NotADocument:
      error = input.string() + ": not a document";
      break;
    case editor::OpenStatus::Unreadable:
      error = input.string() + ": " + opened.message;
      break;
    case editor::OpenStatus::ModelFailed:
      error = opened.failedModel.string() + ": the model file cannot be read (" + opened.message + ")";
      break;
  }
  if (error.empty()) read = editor::StoryFileAt(output, input, scene);
  if (error.empty() && read.empty()) {
    try {
      editor::WritePackage(package, scene, rows, audio.get());
    } catch (const std::system_error& e) {
      error = package.string() + ": " + e.code().message();
    }
  }
  audio.reset();
  scene.ResetScene();
  rows.clear();
  scene.m_device.reset();
  return error;
}

// One line of progress, written over itself: a bar, frames, speed and time left.
class ProgressBar {
 public:
  void Show(const video::VideoProgress& p) {
    if (p.wallSeconds - shownAt_ < 0.25 && p.frames > 1) return;
    shownAt_ = p.wallSeconds;
    constexpr int kWidth = 24;
    const int filled = static_cast<int>(p.fraction * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    const double speed = p.wallSeconds > 0 ? p.videoSeconds / p.wallSeconds : 0;
    std::string left = "--:--";
    if (p.fraction > 0.02 && p.wallSeconds > 0.5) {
      const int seconds = static_cast<int>(p.wallSeconds * (1 - p.fraction) / p.fraction);
      char text[16];
      std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
      left = text;
    }
    std::fprintf(stderr, "\r[%s] %lld frames  %.2fx real time  %s left ", bar.c_str(),
                 static_cast<long long>(p.frames), speed, left.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void End() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
  }

 private:
  double shownAt_ = -1;
  bool shown_ = false;
};

}  // namespace

int RunVideo(const Args& args) {
  std::filesystem::path input;
  video::VideoRequest request;
  if (std::string error = ParseOptions(args, input, request); !error.empty()) return Fail(error);
  request.settings.container = video::ContainerForPath(request.output);
  request.ffmpeg = video::FindFfmpeg(platform::ProgramFolder());
  if (request.ffmpeg.empty()) return Fail("ffmpeg was not found (install Debian's ffmpeg package)");
  std::error_code ec;
  request.linkFolder = std::filesystem::absolute(input, ec).parent_path();

  // From here on Ctrl+C is seen between steps, so that every temporary file goes.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt {}, oldTerm {};
  ::sigaction(SIGINT, &action, &oldInt);
  ::sigaction(SIGTERM, &action, &oldTerm);
  struct RestoreSignals {
    struct sigaction &oldInt, &oldTerm;
    ~RestoreSignals() {
      ::sigaction(SIGINT, &oldInt, nullptr);
      ::sigaction(SIGTERM, &oldTerm, nullptr);
    }
  } restoreSignals{oldInt, oldTerm};

  // A document is packed first, into a folder of its own that is removed afterwards.
  std::filesystem::path packFolder;
  struct RemoveFolder {
    std::filesystem::path& folder;
    ~RemoveFolder() {
      std::error_code ignored;
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
  } removeFolder{packFolder};
  // The video never takes the place of the story or of a file it reads.
  const std::vector<std::filesystem::path> inputs{input, request.settings.clicks};
  if (const std::filesystem::path read = editor::InputAt(request.output, inputs); !read.empty()) {
    return FailOverStoryFile(request.output, read);
  }
  if (editor::HasDocumentExtension(input)) {
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "varirer-video-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return Fail("no temporary folder can be made");
    packFolder = pattern;
    request.package = packFolder / "story.mrpak";
    std::filesystem::path read;
    if (std::string error = PackDocument(input, request.package, request.output, read);
        !error.empty()) {
      return Fail(error);
    }
    if (!read.empty()) return FailOverStoryFile(request.output, read);
  } else {
    request.package = input;
  }
  if (g_interrupted.load()) {
    Fail("stopped; " + request.output.string() + " was not written");
    return 130;
  }

  ProgressBar bar;
  const video::VideoOutcome outcome = video::WriteStoryVideo(
      request, [&bar](const video::VideoProgress& p) { bar.Show(p); }, g_interrupted,
      [&bar](const std::string& note) {
        bar.End();
        std::fprintf(stderr, "varirer-cli: %s\n", note.c_str());
      });
  bar.End();

  if (outcome.cancelled) {
    Fail("stopped; " + request.output.string() + " was not written");
    return 130;
  }
  if (!outcome.written) return Fail(outcome.error);
  nlohmann::ordered_json out;
  out["output"] = request.output.string();
  out["width"] = request.settings.width;
  out["height"] = request.settings.height;
  out["fps"] = request.settings.fps;
  out["frames"] = outcome.frames;
  out["seconds"] = std::round(outcome.videoSeconds * 1000) / 1000;
  out["wallSeconds"] = std::round(outcome.wallSeconds * 1000) / 1000;
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace cli
