/*
 * Finds the built varirer-cli and demo package through build-time folder macros, runs it and
 * ffmpeg as child programs, and turns ffmpeg's output back into numbers that tests can compare.
 * DecodeFrames and DecodeMono have ffmpeg write raw files into a folder the caller gives, then
 * read them back with ReadBytes. A failed ffmpeg run gives an empty result rather than an error.
 * MeanDifference and BestMatch then score the decoded pictures and sound. Scratch gives a test its
 * own temporary folder and removes it on destruction.
 */
#include "tests/video/VideoTools.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace videotest {

fs::path Cli() { return fs::path(VARIRER_BIN_DIR) / "varirer-cli"; }
fs::path DemoPackage() { return fs::path(VARIRER_BIN_DIR) / "Main.mrpak"; }
fs::path DemoSounds() { return fs::path(VARIRER_SOURCE_DIR) / "samples" / "demo" / "WAV"; }

testsupport::ProgramResult RunCli(const std::vector<std::string>& args) {
  return testsupport::RunProgram(Cli().string(), args);
}

testsupport::ProgramResult RunFfmpeg(const std::string& tool, const std::vector<std::string>& args) {
  // The tools are run from a fixed /usr/bin path, not looked up through PATH, so a PATH that a
  // test sets for the CLI has no effect on these helpers.
  return testsupport::RunProgram("/usr/bin/" + tool, args);
}

Scratch::Scratch(const std::string& name) {
  std::random_device random;
  // The name joins the given name, the process id and a random number below 100000, so two
  // processes running the same test get different folders.
  path_ = fs::temp_directory_path() /
          (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 100000));
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  // This uses the error_code overload, so a folder that cannot be removed does not make the
  // destructor throw.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<std::uint8_t>> DecodeFrames(const fs::path& video,
                                                    const std::vector<int>& frames,
                                                    const fs::path& scratch) {
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const int frame : frames) {
    const fs::path raw = scratch / ("frame" + std::to_string(frame) + ".raw");
    // select=eq(n\,N) keeps only the frame with index N; the backslash escapes the comma inside
    // the filter argument. Passthrough stops ffmpeg from duplicating or dropping frames to fit a
    // rate. The raw BGRA output holds width × height × 4 bytes.
    const auto run = RunFfmpeg("ffmpeg", {"-v", "error", "-y", "-i", video.string(), "-vf",
                                          "select=eq(n\\," + std::to_string(frame) + ")",
                                          "-fps_mode", "passthrough", "-frames:v", "1", "-f",
                                          "rawvideo", "-pix_fmt", "bgra", raw.string()});
    // A failed decode leaves an empty picture in its slot, so the result still has one entry for
    // each requested frame; MeanDifference scores such an entry 255.
    pictures.push_back(run.status == 0 ? ReadBytes(raw) : std::vector<std::uint8_t>{});
  }
  return pictures;
}

std::vector<float> DecodeMono(const fs::path& file, int rate, const fs::path& scratch) {
  const fs::path raw = scratch / (file.filename().string() + ".f32");
  const auto run = RunFfmpeg("ffmpeg", {"-v", "error", "-y", "-i", file.string(), "-map", "0:a",
                                        "-ac", "1", "-ar", std::to_string(rate), "-f", "f32le",
                                        raw.string()});
  std::vector<float> samples;
  if (run.status != 0) return samples;
  const auto bytes = ReadBytes(raw);
  // Integer division drops a trailing run of fewer than four bytes; the f32le bytes are copied as
  // they are.
  samples.resize(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // A size mismatch or an empty picture gives 255, the largest possible channel difference, so a
  // failed decode counts as the worst match.
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  std::size_t count = 0;
  // This steps one BGRA pixel at a time and averages B, G and R, skipping alpha. For example,
  // pixels {10,20,30,255} and {13,20,24,0} give (3+0+6)/3 = 3.
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    for (int c = 0; c < 3; ++c) sum += std::abs(int{a[i + c]} - int{b[i + c]});
    count += 3;
  }
  return sum / static_cast<double>(count);
}

Match BestMatch(const std::vector<float>& whole, const std::vector<float>& part, std::int64_t from,
                std::int64_t to) {
  Match best;
  double partEnergy = 0;
  for (float v : part) partEnergy += double{v} * v;
  // The search range is clamped so every window lies inside `whole`; the last start is
  // whole.size() − part.size(). If `part` is longer than `whole`, `to` goes negative, the loop
  // never runs, and `at` stays −1.
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, static_cast<std::int64_t>(whole.size()) -
                                      static_cast<std::int64_t>(part.size()));
  for (std::int64_t at = from; at <= to; ++at) {
    double dot = 0, energy = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      const double w = whole[static_cast<std::size_t>(at) + i];
      dot += w * part[i];
      energy += w * w;
    }
    // This is the normalised cross-correlation dot/√(energy·partEnergy), in [−1, 1]. A silent
    // window or silent part scores 0. Only a strictly greater score replaces the best, so ties
    // keep the earliest start, and if no window scores above 0, `at` stays −1.
    const double c = energy > 0 && partEnergy > 0 ? dot / std::sqrt(energy * partEnergy) : 0;
    if (c > best.correlation) best = {at, c};
  }
  return best;
}

}  // namespace videotest
