// The encoder's argument vector names the output as a file, whatever its name looks like.
#include <gtest/gtest.h>

#include <filesystem>

#include "video/FfmpegEncoder.h"

namespace {

// A bare name is made absolute against the current directory and prefixed with "file:", so names
// that look like options, addresses or pipes stay files.
TEST(EncoderArguments, TheOutputIsAnAbsoluteFileWhateverItsName) {
  const auto here = std::filesystem::current_path();
  const struct {
    std::filesystem::path output;
    std::filesystem::path file;
  } cases[] = {
      {"-y.mp4", here / "-y.mp4"},
      {"-filter_complex/.v.mp4.1.part", here / "-filter_complex/.v.mp4.1.part"},
      {"http:/host/v.mp4", here / "http:/host/v.mp4"},
      {"pipe:1", here / "pipe:1"},
      {"/tmp/a b/v.webm", "/tmp/a b/v.webm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.string());
    video::VideoSettings settings;
    const auto args = video::EncoderArguments(settings, c.output);
    ASSERT_FALSE(args.empty());
    // The output must be the last argument.
    EXPECT_EQ(args.back(), "file:" + c.file.string());
  }
}

}  // namespace
