#pragma once
// Helpers of the video tests: varirer-cli and ffmpeg run with argument vectors, decoded pictures
// and sound read back as numbers, a scratch folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace videotest {

namespace fs = std::filesystem;

fs::path Cli();
fs::path DemoPackage();
fs::path DemoSounds();

testsupport::ProgramResult RunCli(const std::vector<std::string>& args);
testsupport::ProgramResult RunFfmpeg(const std::string& tool, const std::vector<std::string>& args);

// A fresh folder under the temporary folder, removed at the end.
class Scratch {
 public:
  explicit Scratch(const std::string& name);
  ~Scratch();
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> ReadBytes(const fs::path& path);

// The decoded pictures numbered `frames` (in that order) of a video as BGRA.
std::vector<std::vector<std::uint8_t>> DecodeFrames(const fs::path& video,
                                                    const std::vector<int>& frames,
                                                    const fs::path& scratch);
// The sound of a file, mono float at `rate`.
std::vector<float> DecodeMono(const fs::path& file, int rate, const fs::path& scratch);

// The mean absolute difference of the colour channels of two BGRA pictures.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Where `part` fits best in `whole`, searched from sample `from` to `to`: the start and the
// normalised correlation there (1: the same shape).
struct Match {
  std::int64_t at = -1;
  double correlation = 0;
};
Match BestMatch(const std::vector<float>& whole, const std::vector<float>& part, std::int64_t from,
                std::int64_t to);

}  // namespace videotest
