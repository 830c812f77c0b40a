// varirer-cli render: a document and a package drawn headless into PNG files, and its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb_image.h>

#include "gpu/egl/EglContext.h"
#include "gpu/headless/HeadlessDevice.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "scene/Document.h"
#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Path of the command-line program that every test runs as a separate process.
const std::string kCli = std::string(VARIRER_BIN_DIR) + "/varirer-cli";

// A balloon square 200 x 100 wound to face the camera, showing its words.
constexpr const char* kBalloon = R"(Metasequoia Document
Format Text Ver 1.0

Material 1 {
	"VururFukidashiMaterial" col(1.000 1.000 1.000 1.000) dif(0.000) amb(0.000) emi(1.000) spc(0.000) power(5.00)
}
Object "balloon" {
	vertex 4 {
		-100.0 -50.0 0.0
		100.0 -50.0 0.0
		100.0 50.0 0.0
		-100.0 50.0 0.0
	}
	face 1 {
		4 V(0 3 2 1) M(0) UV(0 1 0 0 1 0 1 1)
	}
}
Eof
)";

// A decoded PNG as packed 8-bit RGB, three bytes per pixel, row after row; At gives the bytes of
// pixel (x, y) without a bounds check, so callers check the size first.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

// Asks stb for exactly three channels, so At's stride of 3 holds whatever channels the file
// stores; on a load failure rgb stays empty.
Image ReadPng(const fs::path& path) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (data == nullptr) return image;
  // The pixels are copied out before stbi_image_free releases stb's buffer.
  image.rgb.assign(data, data + image.width * image.height * 3);
  stbi_image_free(data);
  return image;
}

class RenderCommandTest : public ::testing::Test {
 protected:
  // Probes for an OpenGL context and skips the test without one, then writes a balloon model and a
  // two-frame story into a temporary folder and builds the document that every test renders.
  void SetUp() override {
    static std::string noContext;
    // The static initializer runs once per process, so the probe is made once and its error text
    // is reused by every later skip.
    static const bool haveContext = [] { return gpu::EglContext::Create(&noContext) != nullptr; }();
    if (!haveContext) GTEST_SKIP() << "no OpenGL context can be made: " << noContext;
    // The process id in the folder name keeps concurrent runs of the test binary from sharing
    // files.
    folder_ = fs::temp_directory_path() / ("render_command_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "Models");
    std::ofstream(folder_ / "Models" / "Balloon.mqo") << kBalloon;
    // backColor 5914910 is 0x5A411E, which IsBack matches as red 0x1E, green 0x41, blue 0x5A, so
    // the low byte is red; the camera moves from x 0 to x 300 between the two frames while the
    // balloon stays at the origin.
    std::ofstream(folder_ / "story.json") << R"({
      "kind": "varirer",
      "settings": {"backColor": 5914910, "fontColor": 0, "fontSize": 300},
      "modelFiles": ["DoNotTouch/Camera.mrmqo", "Models/Balloon.mqo"],
      "rows": [
        {"name": "Camera", "cells": [{"kind": 2, "motion": [0, 0, -600, 0, 0, 0, 1, 1, 1]},
                                     {"kind": 2, "motion": [300, 0, -600, 0, 0, 0, 1, 1, 1]}]},
        {"name": "Fukidashi", "cells": [{"kind": 2, "words": "■", "motion": [0, 0, 0, 0, 0, 0, 1, 1, 1]},
                                        {"kind": 2, "words": "■", "motion": [0, 0, 0, 0, 0, 0, 1, 1, 1]}]}
      ]
    })";
    // A nonzero exit status from build stops SetUp and prints the program's error output.
    const auto built = testsupport::RunProgram(
        kCli, {"build", (folder_ / "story.json").string(), "-o", Document().string()});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  void TearDown() override {
    // folder_ is still empty when SetUp skipped before setting it, so nothing is removed then.
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  fs::path Document() const { return folder_ / "story.varirer"; }

  fs::path folder_;
};

// The back colour 0x5A411E.
bool IsBack(const unsigned char* p) {
  // A tolerance of 2 per channel allows for small colour rounding in the drawn frame.
  return std::abs(p[0] - 0x1E) <= 2 && std::abs(p[1] - 0x41) <= 2 && std::abs(p[2] - 0x5A) <= 2;
}
bool IsWhite(const unsigned char* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
bool IsDark(const unsigned char* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }

// Frame 0 puts the camera 600 in front of the origin, so the 200 x 100 balloon covers the middle
// of a 320 x 240 frame and its dark glyph sits at the centre.
TEST_F(RenderCommandTest, DrawsTheDocumentThroughTheStoryCamera) {
  const fs::path out = folder_ / "frame0.png";
  const auto run = testsupport::RunProgram(
      kCli, {"render", Document().string(), "-o", out.string(), "--size", "320x240"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"width\":320"), std::string::npos) << run.out;
  const Image image = ReadPng(out);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 240);
  EXPECT_TRUE(IsBack(image.At(5, 5)));
  // The balloon in the middle: white with the dark square of its words in the centre.
  EXPECT_TRUE(IsWhite(image.At(160 - 60, 120 - 20)));
  EXPECT_TRUE(IsDark(image.At(162, 122)));

  // At frame 1 the camera moved 300 to the right: the balloon left the middle.
  const fs::path out1 = folder_ / "frame1.png";
  ASSERT_EQ(testsupport::RunProgram(kCli, {"render", Document().string(), "-o", out1.string(),
                                           "--frame", "1", "--size", "320x240"})
                .status,
            0);
  // (160, 100) is 20 pixels above the centre, so it avoids the axis line while testing that the
  // balloon has left the middle.
  EXPECT_TRUE(IsBack(ReadPng(out1).At(160, 100)));  // beside the world axis line
}

// The same story saved as a package, with its models read into the scene, must draw the same three
// sample pixels when rendered as the player.
TEST_F(RenderCommandTest, DrawsAPackageAsThePlayer) {
  // A package of the same story: models and materials stored in the file.
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_fileKind = u"varirer";
  scene::LoadDocumentFile(Document(), scene, rows, nullptr);
  scene.m_device = std::make_shared<gpu::HeadlessDevice>();
  // Two slots, filled in the order of the story's modelFiles: the camera model first, then the
  // balloon.
  scene.m_models.resize(2);
  ASSERT_TRUE(importer::ReadModel(
      scene, platform::FromUtf8(std::string(VARIRER_SOURCE_DIR) + "/DoNotTouch/Camera.mrmqo"),
      scene.m_models[0]).ok());
  ASSERT_TRUE(importer::ReadModel(
      scene, platform::FromUtf8((folder_ / "Models" / "Balloon.mqo").string()), scene.m_models[1])
                  .ok());
  // The kind is switched only after loading and reading, so SaveDocumentFile writes a package from
  // the full scene.
  scene.m_fileKind = u"mrpak";
  const fs::path package = folder_ / "Main.mrpak";
  scene::SaveDocumentFile(package, scene, rows, nullptr);

  const fs::path out = folder_ / "player.png";
  const auto run = testsupport::RunProgram(
      kCli, {"render", package.string(), "-o", out.string(), "--as", "player", "--size", "320x240"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Image image = ReadPng(out);
  ASSERT_EQ(image.width, 320);
  EXPECT_TRUE(IsBack(image.At(5, 5)));
  EXPECT_TRUE(IsWhite(image.At(160 - 60, 120 - 20)));
  EXPECT_TRUE(IsDark(image.At(162, 122)));
}

// Each case must exit with status 1, print an error starting with "varirer-cli: ", and create no
// output file.
TEST_F(RenderCommandTest, BadArgumentsAndFilesExitWithOne) {
  const std::string doc = Document().string();
  const std::string out = (folder_ / "x.png").string();
  const std::vector<std::vector<std::string>> cases = {
      {"render", doc},
      {"render", doc, "-o", out, "--size", "0x10"},
      {"render", doc, "-o", out, "--size", "wide"},
      {"render", doc, "-o", out, "--as", "viewer"},
      {"render", doc, "-o", out, "--mode", "7"},
      {"render", doc, "-o", out, "--frame", "-3"},
      {"render", doc, "-o", out, "--frame", "100000"},  // past the story's last frame
      {"render", (folder_ / "missing.varirer").string(), "-o", out},
      // The editor's open reads documents by their extension only.
      {"render", (folder_ / "story.txt").string(), "-o", out},
  };
  // The copy holds a valid document, so that case fails only because of its extension.
  fs::copy_file(Document(), folder_ / "story.txt");
  for (const auto& args : cases) {
    const auto run = testsupport::RunProgram(kCli, args);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_NE(run.err.find("varirer-cli: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// The variable points the EGL vendor lookup at a missing file for this run only and is removed
// right after it.
TEST_F(RenderCommandTest, NoContextIsAClearFailure) {
  // Without an EGL vendor library no display, and so no context, can be made.
  ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", 1);
  const auto run = testsupport::RunProgram(
      kCli, {"render", Document().string(), "-o", (folder_ / "y.png").string()});
  ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no OpenGL context"), std::string::npos) << run.err;
}

}  // namespace
