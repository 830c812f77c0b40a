#pragma once
// The sound converter of the browser package: ffmpeg beside the program, else the one on PATH,
// started with an argument vector (never through a shell), its input closed and its output
// discarded.
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace exporter {

// One conversion: a WAV file into an MP3 or Ogg file (the format follows the extension).
struct Conversion {
  std::filesystem::path source;
  std::filesystem::path target;
};

// Where conversions go. The package export only starts them and never waits.
class SoundConverter {
 public:
  virtual ~SoundConverter() = default;
  virtual void Start(const Conversion& conversion) = 0;
};

// ffmpeg in programFolder when it is there, else the first "ffmpeg" on PATH; empty when neither.
std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder);

// Starts ffmpeg processes. Detached: each finished process is reaped on a thread of its own and
// forgotten (the editor). Tracked: Wait collects every result (the command-line tool).
class FfmpegConverter : public SoundConverter {
 public:
  enum class Mode { Detached, Tracked };
  FfmpegConverter(std::filesystem::path program, Mode mode);
  ~FfmpegConverter() override;

  void Start(const Conversion& conversion) override;

  // Tracked mode: waits for every started conversion and returns those that failed (could not
  // start, or ended with a non-zero status), each with a reason.
  struct Failure {
    Conversion conversion;
    std::string reason;
  };
  std::vector<Failure> Wait();

  // The argument vector of one conversion (program first).
  static std::vector<std::string> Arguments(const std::filesystem::path& program,
                                            const Conversion& conversion);

 private:
  std::filesystem::path m_program;
  Mode m_mode;
  std::mutex m_mutex;
  std::vector<std::pair<pid_t, Conversion>> m_running;
  std::vector<Failure> m_failures;
};

}  // namespace exporter
