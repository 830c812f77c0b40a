// The demo from its committed files to a package: built into a document, packed as the editor's
// run command packs it, every model, material (with its pixels) and sound inside, and its first
// frame drawn headless as the player shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "tests/e2e/DemoStory.h"

namespace e2e {
namespace {

using nlohmann::json;

// Each test starts from a fresh scratch folder: the demo document is built there and packed into
// Main.mrpak. Any failure here aborts setup, so no test runs without a package.
class DemoPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ProgramResult built;
    document_ = BuildDemoDocument(scratch_.Path(), built);
    ASSERT_EQ(built.status, 0) << built.err;
    package_ = scratch_.Path() / "Main.mrpak";
    const auto packed = RunCli({"pack", document_.string(), "-o", package_.string()});
    ASSERT_EQ(packed.status, 0) << packed.err;
    ASSERT_TRUE(fs::exists(package_));
  }

  // Runs info and parses its output; a failed run is recorded but the output is still parsed.
  json Info(const fs::path& file) {
    const auto run = RunCli({"info", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  }

  // Declared before the paths and built before SetUp, so the scratch folder exists when the
  // document is built into it.
  ScratchFolder scratch_{"e2e-demo-package"};
  fs::path document_;
  fs::path package_;
};

TEST_F(DemoPackage, HoldsEveryModelMaterialWithItsPixelsAndEverySound) {
  const json story = Info(document_);
  const json info = Info(package_);
  EXPECT_EQ(info["kind"], "mrpak");
  EXPECT_EQ(info["settings"]["playerMode"], 1);
  // Package rows must equal the document's rows exactly.
  EXPECT_EQ(info["rows"], story["rows"]) << "the package tells the same story as the document";

  // One model per model file, named by the file, none empty.
  const json& files = info["modelFiles"];
  const json& models = info["models"];
  ASSERT_EQ(files.size(), 12u);
  ASSERT_EQ(models.size(), files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string file = files[k];
    // Models follow the order of modelFiles, and each model is named by its file's title, so a
    // reordered or misnamed model fails at its index.
    EXPECT_EQ(models[k]["name"], platform::ToUtf8(platform::FileTitle(platform::FromUtf8(file))));
    EXPECT_GT(models[k]["vertices"].get<int>(), 0) << file;
    EXPECT_GT(models[k]["faces"].get<int>(), 0) << file;
  }
  // The bone-animated figure keeps its two animations, four bones each.
  const json& robo = models[3];
  ASSERT_EQ(robo["name"], "Robo");
  ASSERT_EQ(robo["animations"].size(), 2u);
  EXPECT_EQ(robo["animations"][0]["name"], "Wave");
  EXPECT_EQ(robo["animations"][0]["frames"], json::array({24, 24, 24, 24}));
  EXPECT_EQ(robo["animations"][1]["name"], "Nod");
  EXPECT_EQ(robo["animations"][1]["frames"], json::array({30, 30, 30, 30}));

  // Every textured material carries pixels of its image's size; the special materials are there.
  std::map<std::string, int> named;
  std::set<std::string> textures;
  // Material names are counted, duplicates included. Each textured material is compared with the
  // header of its source image read by stb_image, and a 64-character hash shows that pixels are
  // stored.
  for (const json& m : info["materials"]) {
    ++named[m["name"].get<std::string>()];
    const std::string texture = m["texture"];
    if (texture.empty()) continue;
    textures.insert(texture);
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info((SourceDemo() / "Models" / texture).c_str(), &w, &h, &channels))
        << texture;
    EXPECT_EQ(m["width"], w) << texture;
    EXPECT_EQ(m["height"], h) << texture;
    EXPECT_EQ(m["channels"], channels) << texture;
    EXPECT_EQ(m["pixelsSha256"].get<std::string>().size(), 64u) << texture;
  }
  // The set of textures has exactly three members, which matches the count of 3 in the next test.
  EXPECT_EQ(textures, (std::set<std::string>{"sky.png", "stage.png", "back.png"}));
  EXPECT_EQ(named["VururFukidashiMaterial"], 4);
  EXPECT_EQ(named["CheckSquare"], 2);
  EXPECT_EQ(named["VururFadeInMaterial"], 1);
  EXPECT_EQ(named["VururFadeOutMaterial"], 1);

  // Every WAV file of the sound folder, and nothing else.
  std::set<std::string> wavs;
  // The WAV folder's listing is the expected set of sounds. Each sound's byte count must equal the
  // data of its own file, and each must be plain PCM (tag 1).
  for (const auto& entry : fs::directory_iterator(SourceDemo() / "WAV")) {
    wavs.insert(entry.path().filename().string());
  }
  std::set<std::string> sounds;
  for (const json& s : info["sounds"]) {
    sounds.insert(s["name"].get<std::string>());
    EXPECT_EQ(s["bytes"].get<std::size_t>(),
              WavData(SourceDemo() / "WAV" / s["name"].get<std::string>()).size());
    EXPECT_EQ(s["formatTag"], 1);
  }
  EXPECT_EQ(sounds, wavs);
}

// Each texture is decoded with stb_image in its own channel count (0 requests no conversion) and
// must equal the stored pixels byte for byte.
TEST_F(DemoPackage, PixelsAndSamplesAreTheFilesOwn) {
  Package package;
  ReadPackage(package_, package);
  int textured = 0;
  for (const auto& m : package.scene.m_materials) {
    if (m.m_texture.empty()) continue;
    ++textured;
    const fs::path file = SourceDemo() / "Models" / platform::ToUtf8(m.m_texture);
    int w = 0, h = 0, channels = 0;
    unsigned char* decoded = stbi_load(file.c_str(), &w, &h, &channels, 0);
    ASSERT_NE(decoded, nullptr) << file;
    ASSERT_TRUE(m.m_pixels);
    // The image size is width * height * channels, computed in size_t before the pointer sum.
    const std::vector<std::uint8_t> expected(decoded,
                                             decoded + static_cast<std::size_t>(w) * h * channels);
    stbi_image_free(decoded);
    EXPECT_TRUE(
        std::equal(m.m_pixels->begin(), m.m_pixels->end(), expected.begin(), expected.end()))
        << file << ": the stored pixels differ from the image";
  }
  EXPECT_EQ(textured, 3);

  // Ten sounds, each compared with the data bytes of its WAV file.
  ASSERT_EQ(package.sounds.size(), 10u);
  for (const auto& sound : package.sounds) {
    const fs::path file = SourceDemo() / "WAV" / platform::ToUtf8(sound.m_name);
    ASSERT_TRUE(sound.m_samples) << file;
    const std::vector<std::uint8_t> samples = WavData(file);
    EXPECT_TRUE(std::equal(sound.m_samples->begin(), sound.m_samples->end(), samples.begin(),
                           samples.end()))
        << file << ": the stored samples differ";
  }
}

// With Usagi.mqo first removed and then replaced by plain text, both packs must exit 1, name the
// file's absolute path in the error, and write no package.
TEST_F(DemoPackage, AModelFileThatCannotBeReadIsNamedAndNothingIsWritten) {
  const fs::path usagi = fs::absolute(document_.parent_path() / "Models" / "Usagi.mqo");
  fs::remove(usagi);
  const fs::path out = scratch_.Path() / "Broken.mrpak";
  const auto packed = RunCli({"pack", document_.string(), "-o", out.string()});
  EXPECT_EQ(packed.status, 1);
  EXPECT_NE(packed.err.find(usagi.string()), std::string::npos) << packed.err;
  EXPECT_FALSE(fs::exists(out));

  // A model file that is there but is no model fails the same way.
  std::ofstream(usagi) << "not a model\n";
  const auto again = RunCli({"pack", document_.string(), "-o", out.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find(usagi.string()), std::string::npos) << again.err;
  EXPECT_FALSE(fs::exists(out));
}

// A package is refused as pack input, and so is a pack with no -o output.
TEST_F(DemoPackage, OnlyDocumentsArePacked) {
  const fs::path out = scratch_.Path() / "Again.mrpak";
  const auto packed = RunCli({"pack", package_.string(), "-o", out.string()});
  EXPECT_EQ(packed.status, 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(RunCli({"pack", document_.string()}).status, 1);
}

TEST_F(DemoPackage, FrameZeroShowsTheSkyAndTheTitleBalloonsWords) {
  constexpr int kW = 640, kH = 480;
  const fs::path png = scratch_.Path() / "frame0.png";
  const auto run = RunCli({"render", package_.string(), "--as", "player", "--frame", "0", "--size",
                           std::to_string(kW) + "x" + std::to_string(kH), "-o", png.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Image image = ReadPng(png);
  ASSERT_EQ(image.width, kW);
  ASSERT_EQ(image.height, kH);

  // The background picture fills the view: the sky's top colour in the corners, and the sun.
  EXPECT_TRUE(Near(image.At(3, 3), {40, 110, 210}, 16));
  EXPECT_TRUE(Near(image.At(kW - 4, 3), {40, 110, 210}, 16));
  int sun = 0;
  // Sun-coloured pixels are counted in the top-right quarter of the image, and more than 500 are
  // needed.
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = kW / 2; x < kW; ++x) sun += Near(image.At(x, y), {255, 235, 140}, 12);
  }
  EXPECT_GT(sun, 500) << "the sun of the sky picture";

  // The title balloon where the camera sees it: white, with dark glyphs around its middle.
  Package package;
  ReadPackage(package_, package);
  float bx = 0, by = 0;
  // The balloon row's origin is projected into window coordinates. The 121 x 51 box around it
  // (6171 pixels) must lie in view, hold more than 1500 white pixels and more than 60 dark ones.
  ASSERT_TRUE(WindowPoint(package, kUsagiBalloonRow, 0, {0, 0, 0}, kW, kH, bx, by));
  int white = 0, dark = 0;
  for (int y = static_cast<int>(by) - 25; y <= static_cast<int>(by) + 25; ++y) {
    for (int x = static_cast<int>(bx) - 60; x <= static_cast<int>(bx) + 60; ++x) {
      ASSERT_TRUE(x >= 0 && y >= 0 && x < kW && y < kH) << "the balloon is not in view";
      white += Near(image.At(x, y), {255, 255, 255}, 12);
      // A pixel counts as dark when all three channels are below 80.
      dark += image.At(x, y)[0] < 80 && image.At(x, y)[1] < 80 && image.At(x, y)[2] < 80;
    }
  }
  EXPECT_GT(white, 1500) << "the balloon's face";
  EXPECT_GT(dark, 60) << "the glyphs of its words";
}

}  // namespace
}  // namespace e2e
