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

// Where conversions go. The package export only starts them; its caller waits for them.
class SoundConverter {
 public:
  virtual ~SoundConverter() = default;
  virtual void Start(const Conversion& conversion) = 0;
};

// ffmpeg in programFolder when it is there, else the first "ffmpeg" on PATH; empty when neither.
std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder);

// Starts ffmpeg processes, at most `limit` at once: a Start beyond it first waits for the oldest
// running conversion to end. Each writes a hidden file beside its target (TemporaryTarget) that
// is renamed to the target when ffmpeg ends with status 0 and removed otherwise, so a failed or
// cut-off conversion never leaves a half-written sound under the target's name. Wait collects
// every result; the destructor waits too.
class FfmpegConverter : public SoundConverter {
 public:
  // As many conversions at once as the machine has cores.
  static unsigned DefaultLimit();

  explicit FfmpegConverter(std::filesystem::path program, unsigned limit = DefaultLimit());
  ~FfmpegConverter() override;

  void Start(const Conversion& conversion) override;

  // Waits for every started conversion and returns those that failed (could not start, ended
  // with a non-zero status, or could not be renamed into place), each with a reason.
  struct Failure {
    Conversion conversion;
    std::string reason;
  };
  std::vector<Failure> Wait();

  // The argument vector of one conversion (program first); ffmpeg writes TemporaryTarget.
  static std::vector<std::string> Arguments(const std::filesystem::path& program,
                                            const Conversion& conversion);
  // The file ffmpeg writes before it is renamed to target: hidden, beside it, with the same
  // extension (ffmpeg picks the format by it).
  static std::filesystem::path TemporaryTarget(const std::filesystem::path& target);

 private:
  // Waits for the oldest running conversion and puts its file in place or records its failure.
  void FinishOldest();

  std::filesystem::path m_program;
  unsigned m_limit;
  std::mutex m_mutex;
  std::vector<std::pair<pid_t, Conversion>> m_running;
  std::vector<Failure> m_failures;
};

}  // namespace exporter
