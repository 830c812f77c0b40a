#include "video/FfmpegEncoder.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "video/Yuv420.h"

namespace video {

std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder) {
  const auto executable = [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  if (!programFolder.empty() && executable(programFolder / "ffmpeg")) return programFolder / "ffmpeg";
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && executable(std::filesystem::path(folder) / "ffmpeg")) {
      return std::filesystem::path(folder) / "ffmpeg";
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

std::vector<std::string> EncoderArguments(const VideoSettings& settings,
                                          const std::filesystem::path& output) {
  const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  std::vector<std::string> args = {
      "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      // The pictures on standard input, the mix on fd 3. Both are raw: nothing needs probing, and
      // ffmpeg must not wait for seconds of one stream before it reads the other, which is made
      // in step with it.
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-framerate",
      std::to_string(settings.fps), "-i", "pipe:0",
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "1024",
      "-f", "f32le", "-ar", std::to_string(kSampleRate), "-ac", "2", "-i", "pipe:3",
      "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p"};
  if (settings.container == Container::WebM) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                             "-row-mt", "1", "-crf", "30", "-b:v", "0", "-c:a", "libopus",
                             "-b:a", "128k", "-f", "webm"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18",
                             "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart",
                             "-f", "mp4"});
  }
  // An absolute path behind "file:": a name that starts with a dash or with a word and a colon
  // ("http:", "pipe:") is still the file of that name, never an option or another protocol.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(output, ec);
  args.push_back("file:" + (ec ? output : absolute).lexically_normal().string());
  return args;
}

FfmpegEncoder::~FfmpegEncoder() {
  if (started_) Abort();
}

std::string FfmpegEncoder::Start(const std::filesystem::path& ffmpeg, const VideoSettings& settings,
                                 const std::filesystem::path& output,
                                 const std::filesystem::path& errorLog,
                                 const std::atomic<bool>* cancel) {
  cancel_ = cancel;
  // A write to a pipe whose reader has gone must fail with EPIPE, not end this process.
  ::signal(SIGPIPE, SIG_IGN);
  if (std::string error = process_.Start(ffmpeg, EncoderArguments(settings, output), 2, errorLog);
      !error.empty()) {
    return error;
  }
  started_ = true;
  video_.limit = 3;   // pictures are large; a few keep the drawing ahead of the encoder
  audio_.limit = 4096;  // one chunk a frame: minutes of sound, small beside one picture
  width_ = settings.width;
  height_ = settings.height;
  video_.writer = std::thread([this] { Feed(video_, 0); });
  audio_.writer = std::thread([this] { Feed(audio_, 1); });
  return {};
}

bool FfmpegEncoder::Push(Stream& stream, std::vector<std::uint8_t> bytes) {
  std::unique_lock lock(stream.mutex);
  // A cancel is seen even while ffmpeg takes nothing.
  while (!stream.changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
    return stream.failed || stream.queue.size() < stream.limit;
  })) {
    if (cancel_ != nullptr && cancel_->load()) return false;
  }
  if (stream.failed) return false;
  stream.queue.push_back(std::move(bytes));
  stream.changed.notify_all();
  return true;
}

bool FfmpegEncoder::PushFrame(std::vector<std::uint8_t> bgra) { return Push(video_, std::move(bgra)); }

std::vector<std::uint8_t> FfmpegEncoder::SpareFrame() {
  std::lock_guard lock(video_.mutex);
  if (video_.spares.empty()) return {};
  std::vector<std::uint8_t> spare = std::move(video_.spares.back());
  video_.spares.pop_back();
  return spare;
}

bool FfmpegEncoder::PushAudio(std::vector<float> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * sizeof(float));
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return Push(audio_, std::move(bytes));
}

void FfmpegEncoder::Feed(Stream& stream, int pipe) {
  // Pictures are converted here, on the writer's thread, while the next frame is drawn.
  const bool pictures = &stream == &video_;
  std::vector<std::uint8_t> yuv(pictures ? Yuv420Size(width_, height_) : 0);
  while (true) {
    std::vector<std::uint8_t> bytes;
    {
      std::unique_lock lock(stream.mutex);
      stream.changed.wait(lock, [&] { return stream.closed || !stream.queue.empty(); });
      if (stream.queue.empty()) break;  // closed and drained
      bytes = std::move(stream.queue.front());
      stream.queue.pop_front();
      stream.changed.notify_all();
    }
    bool written = false;
    if (pictures) {
      written = bytes.size() == static_cast<std::size_t>(width_) * height_ * 4;
      if (written) BgraToYuv420(bytes.data(), width_, height_, yuv.data());
      written = written && process_.Write(pipe, yuv.data(), yuv.size());
    } else {
      written = process_.Write(pipe, bytes.data(), bytes.size());
    }
    if (!written) {
      std::lock_guard lock(stream.mutex);
      stream.failed = true;
      stream.queue.clear();
      stream.changed.notify_all();
      break;
    }
    // A picture's buffer goes back to be filled again; at most as many as the queue holds.
    if (pictures) {
      std::lock_guard lock(stream.mutex);
      if (stream.spares.size() < stream.limit) stream.spares.push_back(std::move(bytes));
    }
  }
  process_.Close(pipe);
}

void FfmpegEncoder::CloseStreams() {
  for (Stream* stream : {&video_, &audio_}) {
    {
      std::lock_guard lock(stream->mutex);
      stream->closed = true;
      stream->changed.notify_all();
    }
  }
  for (Stream* stream : {&video_, &audio_}) {
    if (stream->writer.joinable()) stream->writer.join();
  }
}

std::string FfmpegEncoder::Finish() {
  if (!started_) return "the encoder was not started";
  CloseStreams();
  started_ = false;
  const bool fed = !video_.failed && !audio_.failed;
  std::string ended = process_.Wait();
  if (!ended.empty()) return "ffmpeg " + ended;
  if (!fed) return "ffmpeg stopped reading";
  return {};
}

void FfmpegEncoder::Abort() {
  if (!started_) return;
  started_ = false;
  // The writers may be blocked in a write: ending ffmpeg breaks their pipes.
  process_.Signal(SIGKILL);
  for (Stream* stream : {&video_, &audio_}) {
    std::lock_guard lock(stream->mutex);
    stream->failed = true;
    stream->closed = true;
    stream->queue.clear();
    stream->changed.notify_all();
  }
  for (Stream* stream : {&video_, &audio_}) {
    if (stream->writer.joinable()) stream->writer.join();
  }
  process_.Wait();
}

}  // namespace video
