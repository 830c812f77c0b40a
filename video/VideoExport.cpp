/*
 * Runs a whole export. It checks the request, makes a hidden part file beside the output and a log
 * file in the temporary folder, then opens the story and starts ffmpeg. Each frame from StoryRun
 * has its mix and picture pushed to the encoder, until the story ends, a push fails or cancel is
 * set. Only a complete encode is renamed onto the output. Cleanup removes the part file and the
 * log on every return.
 */
#include "video/VideoExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "video/FfmpegEncoder.h"
#include "video/StoryRun.h"

namespace video {

namespace {

// A new file of folder named prefix, a random number and suffix; empty with the reason in error
// when the folder takes none. The name has the same length whatever the output is called, so a
// long output name cannot make it too long.
std::filesystem::path CreateIn(const std::filesystem::path& folder, const std::string& prefix,
                               const std::string& suffix, mode_t mode, std::string& error) {
  std::random_device random;
  // O_EXCL makes open fail rather than reuse an existing file, so a taken name is retried, up to
  // 16 times; any other error stops at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path candidate =
        folder / (prefix + std::to_string(random() % 1000000) + suffix);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) {
      error = std::generic_category().message(errno);
      return {};
    }
  }
  error = "no file of its own can be made there";
  return {};
}

// The last line ffmpeg wrote about what went wrong.
std::string LastLine(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    // Blank lines are skipped so a trailing newline does not hide the message.
    if (!line.empty()) last = line;
  }
  return last;
}

}  // namespace

VideoOutcome WriteStoryVideo(const VideoRequest& request,
                             const std::function<void(const VideoProgress&)>& progress,
                             const std::atomic<bool>& cancel,
                             const std::function<void(const std::string&)>& note) {
  VideoOutcome outcome;
  const auto started = std::chrono::steady_clock::now();
  const auto wall = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  if (std::string error = CheckSettings(request.settings); !error.empty()) {
    outcome.error = error;
    return outcome;
  }
  if (request.ffmpeg.empty()) {
    outcome.error = "ffmpeg was not found (install Debian's ffmpeg package)";
    return outcome;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(request.output, ec)) {
    outcome.error = request.output.string() + ": is a folder";
    return outcome;
  }
  // The output's folder must take files before any work is done.
  std::string why;
  // The part file lies in the output's folder so the closing rename does not cross to another file
  // system.
  const std::filesystem::path partial = CreateIn(
      request.output.has_parent_path() ? request.output.parent_path() : std::filesystem::path("."),
      ".varirer-video-", ".part", 0644, why);
  if (partial.empty()) {
    outcome.error = request.output.string() + ": cannot be written (" + why + ")";
    return outcome;
  }
  const std::filesystem::path log =
      CreateIn(std::filesystem::temp_directory_path(ec),
               "varirer-video-" + std::to_string(::getpid()) + "-", ".log", 0600, why);
  // Declared after both paths are made, so every later return removes them. Removal errors are
  // ignored, and after a successful rename the part path no longer exists.
  struct Cleanup {
    const std::filesystem::path& partial;
    const std::filesystem::path& log;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      std::filesystem::remove(log, ignored);
    }
  } cleanup{partial, log};
  if (log.empty()) {
    outcome.error = "no temporary file can be made for ffmpeg's messages (" + why + ")";
    return outcome;
  }

  StoryRun run(note);
  if (std::string error = run.Open(request.package, request.linkFolder, request.settings);
      !error.empty()) {
    outcome.error = error;
    return outcome;
  }
  FfmpegEncoder encoder;
  if (std::string error = encoder.Start(request.ffmpeg, request.settings, partial, log, &cancel);
      !error.empty()) {
    outcome.error = "ffmpeg cannot be started (" + error + ")";
    return outcome;
  }
  bool fed = true;
  while (fed && !cancel.load()) {
    if (!run.Next()) break;
    // Audio goes before the picture of the same frame, and the encoder's spare buffer is read into
    // next so frames reuse memory; any false push ends the loop.
    fed = encoder.PushAudio(run.TakeMix()) && encoder.PushFrame(run.TakePicture(encoder.SpareFrame()));
    if (progress) {
      progress({run.Frames(), run.VideoSeconds(), wall(), run.Fraction()});
    }
  }
  outcome.frames = run.Frames();
  outcome.videoSeconds = run.VideoSeconds();
  if (cancel.load()) {
    encoder.Abort();
    outcome.cancelled = true;
    outcome.error = "cancelled";
    outcome.wallSeconds = wall();
    return outcome;
  }
  // A failed read-back stops Next without setting cancel, so it is told apart here.
  if (!run.Error().empty()) {
    encoder.Abort();
    outcome.error = run.Error();
    return outcome;
  }
  if (fed) {
    // Only while ffmpeg still takes input is the mix padded to the full video length.
    run.FinishMix();
    fed = encoder.PushAudio(run.TakeMix());
  }
  if (run.Frames() == 0) {
    encoder.Abort();
    outcome.error = "the story has no frame to show";
    return outcome;
  }
  const std::string ended = encoder.Finish();
  outcome.wallSeconds = wall();
  // A Finish error or a refused push is reported with the last non-blank line of ffmpeg's log.
  if (!ended.empty() || !fed) {
    const std::string detail = LastLine(log);
    outcome.error = (ended.empty() ? std::string("ffmpeg stopped reading") : ended) +
                    (detail.empty() ? "" : ": " + detail);
    return outcome;
  }
  std::filesystem::rename(partial, request.output, ec);
  if (ec) {
    outcome.error = request.output.string() + ": cannot be written (" + ec.message() + ")";
    return outcome;
  }
  outcome.written = true;
  return outcome;
}

}  // namespace video
