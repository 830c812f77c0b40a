#pragma once
// The encoder of a story video: Debian's ffmpeg, started with an argument vector, reading raw
// YUV 4:2:0 pictures on one pipe and the float stereo mix on another. Each pipe is fed by a
// thread of its own from a short queue (the picture thread also converts the drawn BGRA), so
// that encoding runs beside the drawing and mixing of the next frames and neither stream can
// hold up the other.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PipedProcess.h"
#include "video/VideoSettings.h"

namespace video {

// ffmpeg in programFolder when it is there, else the first "ffmpeg" on PATH; empty when neither.
std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder);

// The argument vector (after the program) that encodes the two pipes into output, written as the
// container says whatever the output's name; the output is named as an absolute file path.
std::vector<std::string> EncoderArguments(const VideoSettings& settings,
                                          const std::filesystem::path& output);

class FfmpegEncoder {
 public:
  FfmpegEncoder() = default;
  ~FfmpegEncoder();  // aborts an encoding still running
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  // Starts ffmpeg writing output; its messages go to errorLog. Returns why it could not start.
  // While cancel is set, pushes return false at once instead of waiting for room.
  std::string Start(const std::filesystem::path& ffmpeg, const VideoSettings& settings,
                    const std::filesystem::path& output, const std::filesystem::path& errorLog,
                    const std::atomic<bool>* cancel = nullptr);
  // Queues one picture (width x height BGRA, rows top first); waits while the queue is full.
  // False once ffmpeg no longer reads.
  bool PushFrame(std::vector<std::uint8_t> bgra);
  // A picture buffer already written to ffmpeg, to be filled again; empty when none is free.
  std::vector<std::uint8_t> SpareFrame();
  // Queues interleaved stereo float samples.
  bool PushAudio(std::vector<float> samples);
  // Ends both streams and waits for ffmpeg; an empty string when the file was written.
  std::string Finish();
  // Stops ffmpeg at once (the file it was writing is left for the caller to remove).
  void Abort();

 private:
  struct Stream {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> queue;
    std::vector<std::vector<std::uint8_t>> spares;  // written buffers, kept for reuse
    std::size_t limit = 4;
    bool closed = false;
    bool failed = false;
    std::thread writer;
  };
  bool Push(Stream& stream, std::vector<std::uint8_t> bytes);
  void Feed(Stream& stream, int pipe);
  void CloseStreams();

  platform::PipedProcess process_;
  const std::atomic<bool>* cancel_ = nullptr;
  Stream video_, audio_;
  int width_ = 0, height_ = 0;
  bool started_ = false;
};

}  // namespace video
