// varirer-cli info and build, run as the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "scene/Document.h"
#include "tests/support/RunProgram.h"
#include "tools/cli/StoryJson.h"

namespace fs = std::filesystem;

namespace {

// Runs varirer-cli with the arguments.
testsupport::ProgramResult Cli(const std::vector<std::string>& args) {
  // The built binary in the build folder; RunProgram returns the exit status and both output
  // streams, which the tests inspect.
  return testsupport::RunProgram(std::string(VARIRER_BIN_DIR) + "/varirer-cli", args);
}

// Whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own temporary folder named by process id and test name, so concurrent runs
// and other tests never share files; the folder and everything in it is removed afterwards.
class CliStory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

}  // namespace

// Round trip: story JSON to document, document to info JSON, info JSON back to document must give
// a byte-identical file, and info on the second document must print exactly the same text.
TEST_F(CliStory, BuildOfInfoWritesTheSameBytes) {
  const std::string sample = std::string(VARIRER_SOURCE_DIR) + "/tests/cli/fixtures/story.json";
  const auto doc = dir_ / "a.varirer";
  ASSERT_EQ(Cli({"build", sample, "-o", doc.string()}).status, 0);
  const auto info = Cli({"info", doc.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  const auto json = nlohmann::json::parse(info.out);
  EXPECT_EQ(json["kind"], "varirer");
  EXPECT_EQ(json["version"], 2.0);
  EXPECT_EQ(json["rows"][0]["name"], "カメラ初期位置");
  EXPECT_EQ(json["rows"][1]["cells"][0]["words"], "こんにちは！\nはじめまして。");
  EXPECT_EQ(json["settings"]["frameCount"], 500);
  // A document lists no materials in its info; packages do, as the next test shows.
  EXPECT_FALSE(json.contains("materials"));

  // The info output itself is used as build input, which only works if info prints everything
  // build needs.
  std::ofstream(dir_ / "info.json") << info.out;
  const auto again = dir_ / "b.varirer";
  ASSERT_EQ(Cli({"build", (dir_ / "info.json").string(), "-o", again.string()}).status, 0);
  EXPECT_EQ(Slurp(doc), Slurp(again));
  EXPECT_EQ(Cli({"info", again.string()}).out, info.out);
}

// The package is saved directly and read by info. The first material and the first sound hold the
// same bytes 'a', 'b', 'c', so both must print the same 64-digit SHA-256, while a material without
// pixels prints an empty hash.
TEST_F(CliStory, PackagesListTheirContentsWithHashes) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_fileKind = u"mrpak";
  scene::CMaterial material;
  material.m_texture = u"t.png";
  material.m_width = material.m_height = 1;
  material.m_channels = 3;
  material.m_pixels = std::make_shared<scene::PixelBuffer>(scene::PixelBuffer{'a', 'b', 'c'});
  scene.m_materials = {material, scene::CMaterial{}};
  scene.m_models.resize(1);
  scene.m_models[0].m_animationNames = {u"wave"};
  // One animation with two matrices in its first list and none in its second, which info must
  // report as frames [2, 0].
  scene.m_models[0].m_animations = {{{scene::Float4x4{}, scene::Float4x4{}}, {}}};
  // Two sound slots with samples only in the first; info is expected to list a single sound.
  std::vector<scene::CWavData> sounds(2);
  sounds[0].m_samples = std::make_shared<scene::SampleBuffer>(scene::SampleBuffer{'a', 'b', 'c'});
  sounds[0].m_format.bitsPerSample = 16;
  const auto pak = dir_ / "Main.MRPAK";  // the kind comes from the extension, any case
  scene::SaveDocumentFile(pak, scene, rows, &sounds);

  const auto info = Cli({"info", pak.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  const auto json = nlohmann::json::parse(info.out);
  const std::string abcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(json["kind"], "mrpak");
  EXPECT_EQ(json["materials"][0]["pixelsSha256"], abcHash);
  EXPECT_EQ(json["materials"][1]["pixelsSha256"], "");
  EXPECT_EQ(json["models"][0]["animations"][0]["frames"], nlohmann::json::parse("[2, 0]"));
  EXPECT_EQ(json["sounds"].size(), 1u);
  EXPECT_EQ(json["sounds"][0]["samplesSha256"], abcHash);
  EXPECT_EQ(json["sounds"][0]["bitsPerSample"], 16);
}

TEST_F(CliStory, UnreadableFilesFailWithOneLine) {
  const auto doc = dir_ / "a.varirer";
  ASSERT_EQ(Cli({"build", std::string(VARIRER_SOURCE_DIR) + "/tests/cli/fixtures/story.json", "-o",
                 doc.string()})
                .status,
            0);
  const std::string whole = Slurp(doc);
  // The document with its last byte cut off.
  std::ofstream(dir_ / "short.varirer", std::ios::binary) << whole.substr(0, whole.size() - 1);
  // Four bytes that are read as a count at offset 0; the expected message names that count as
  // 2147483647.
  std::ofstream(dir_ / "count.varirer", std::ios::binary) << std::string("\xFF\xFF\xFF\x7F", 4);
  // JSON whose rows field is a number, so the error must name the input file.
  std::ofstream(dir_ / "bad.json") << "{\"rows\": 3}";

  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"info", (dir_ / "short.varirer").string()}, "ends early"},
      {{"info", (dir_ / "count.varirer").string()}, "bad count 2147483647 at offset 0"},
      {{"info", (dir_ / "missing.varirer").string()}, "No such file"},
      {{"build", (dir_ / "bad.json").string(), "-o", (dir_ / "x.varirer").string()}, "bad.json"},
  };
  // Each failure must exit 1, print nothing on standard output and print exactly one line on
  // standard error containing the expected words.
  for (const auto& c : cases) {
    const auto run = Cli(c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_TRUE(run.out.empty()) << c.args[1];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The failed build must leave no output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.varirer"));
}

// FloatJson must print the shortest decimal that reads back as the same float and keep ".0" on
// whole numbers; one third must survive the trip through double back to the identical float.
TEST(StoryJson, FloatsPrintAsTheirShortestDecimal) {
  EXPECT_EQ(cli::FloatJson(0.1f).dump(), "0.1");
  EXPECT_EQ(cli::FloatJson(30.0f).dump(), "30.0");
  EXPECT_EQ(cli::FloatJson(-1000.0f).dump(), "-1000.0");
  EXPECT_EQ(static_cast<float>(cli::FloatJson(1.0f / 3).get<double>()), 1.0f / 3);
}

// A story of models from other programs (made by tools/scenegen.py) packs with their animations,
// textures and bones, draws in the player, and exports to the browser with the embedded texture.
TEST_F(CliStory, AStoryOfSceneModelsPacksPlaysAndExports) {
  // Models from the build configuration are copied into a Models folder beside the story, because
  // the story names them by the relative paths Models/....
  const fs::path models = VARIRER_SCENE_MODELS;
  fs::create_directories(dir_ / "Models");
  for (const char* name : {"arm.glb", "prop.glb", "chain.glb", "crate.obj", "crate.mtl",
                           "crate.png", "doll.pmx", "face.png"}) {
    fs::copy_file(models / name, dir_ / "Models" / name);
  }
  nlohmann::json story = nlohmann::json::parse(
      Slurp(std::string(VARIRER_SOURCE_DIR) + "/tests/cli/fixtures/story.json"));
  // The camera model comes first, then one entry per model file, so index 1 is arm.glb and index 3
  // is chain.glb, the indices the bone checks below use; crate.mtl, crate.png and face.png are
  // files those models read.
  story["modelFiles"] = {"DoNotTouch/Camera.mrmqo", "Models/arm.glb", "Models/prop.glb",
                         "Models/chain.glb", "Models/crate.obj", "Models/doll.pmx"};
  nlohmann::json camera = story["rows"][0];
  camera["cells"] = {{{"kind", 2}, {"motion", {0, -150, -1600, 3, 0, 0, 1, 1, 1}}}};
  // Only the camera row is kept from the fixture, with a single cell whose motion replaces the
  // fixture's.
  story["rows"] = {camera};
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"arm", "Wave"}, {"prop", ""}, {"chain", "Bend"}, {"crate", ""}, {"doll", ""}};
  // The five rows stand 200 apart along x starting at -400, so i = 0 to 4 gives -400, -200, 0,
  // 200, 400; rows with an animation name also loop it.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    nlohmann::json cell = {{"kind", 2},
                           {"motion", {-400.0 + 200.0 * static_cast<double>(i), 0, 0, 0, 0, 0, 1,
                                       1, 1}}};
    if (!rows[i].second.empty()) {
      cell["animation"] = rows[i].second;
      cell["loop"] = true;
    }
    story["rows"].push_back({{"name", rows[i].first}, {"lock", false}, {"cells", {cell}}});
  }
  std::ofstream(dir_ / "story.json") << story.dump();
  const auto doc = dir_ / "story.varirer";
  ASSERT_EQ(Cli({"build", (dir_ / "story.json").string(), "-o", doc.string()}).status, 0);

  const auto pak = dir_ / "Main.mrpak";
  const auto packed = Cli({"pack", doc.string(), "-o", pak.string()});
  ASSERT_EQ(packed.status, 0) << packed.err;
  const auto info = nlohmann::json::parse(Cli({"info", pak.string()}).out);
  // Six models: the camera plus the five model files.
  ASSERT_EQ(info["models"].size(), 6u);
  EXPECT_EQ(info["models"][1]["animations"][0]["name"], "Wave");
  EXPECT_EQ(info["models"][1]["animations"][0]["bones"], 2);
  EXPECT_EQ(info["models"][3]["animations"][0]["bones"], 60);
  // prop.glb's embedded texture comes out as a material named prop_0.png; it counts only if that
  // material carries pixels, shown by a non-empty hash.
  bool embedded = false;
  for (const auto& material : info["materials"]) {
    if (material["texture"] == "prop_0.png") embedded = material["pixelsSha256"] != "";
  }
  EXPECT_TRUE(embedded);

  // Drawn as the player at 320x180; the test checks only for a successful run and a non-empty PNG.
  const auto rendered = Cli({"render", pak.string(), "-o", (dir_ / "player.png").string(),
                             "--as", "player", "--size", "320x180"});
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_GT(fs::file_size(dir_ / "player.png"), 0u);

  fs::create_directories(dir_ / "web");
  // Export must write both the embedded texture and the on-disk one, plus chain.js, into a models
  // folder beside the output.
  const auto exported = Cli({"export-web", doc.string(), "-o", (dir_ / "web" / "story.js").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(fs::exists(dir_ / "web" / "models" / "prop_0.png"));
  EXPECT_TRUE(fs::exists(dir_ / "web" / "models" / "crate.png"));
  EXPECT_TRUE(fs::exists(dir_ / "web" / "models" / "chain.js"));
}

// No package, video, Java text or browser page is written over the document, a file its story
// reads (model, material library, texture, sound, click script) or that same file under another
// name; the file stays as it was.
TEST_F(CliStory, NoOutputIsWrittenOverAFileTheStoryReads) {
  const fs::path models = VARIRER_SCENE_MODELS;
  fs::create_directories(dir_ / "Models");
  for (const char* name : {"crate.obj", "crate.mtl", "crate.png"}) {
    fs::copy_file(models / name, dir_ / "Models" / name);
  }
  fs::create_directories(dir_ / "WAV");
  fs::copy_file(std::string(VARIRER_SOURCE_DIR) + "/tests/audio/fixtures/speech16_mono.wav",
                dir_ / "WAV" / "hello.wav");
  nlohmann::json story = nlohmann::json::parse(
      Slurp(std::string(VARIRER_SOURCE_DIR) + "/tests/cli/fixtures/story.json"));
  story["modelFiles"] = {"DoNotTouch/Camera.mrmqo", "Models/crate.obj"};
  story["rows"] = {story["rows"][0]};
  std::ofstream(dir_ / "story.json") << story.dump();
  const auto doc = dir_ / "story.varirer";
  ASSERT_EQ(Cli({"build", (dir_ / "story.json").string(), "-o", doc.string()}).status, 0);
  // A hard link makes alias.mp4 the document under another name, so a check that compared path
  // names alone would miss it.
  fs::create_hard_link(doc, dir_ / "alias.mp4");
  const auto pak = dir_ / "Main.mrpak";
  ASSERT_EQ(Cli({"pack", doc.string(), "-o", pak.string()}).status, 0);

  const fs::path clicks = dir_ / "clicks.json";
  std::ofstream(clicks) << "{\"clicks\": []}";
  // A path through ".." that still names the Models folder; writing to it must be recognised as
  // writing to Models/crate.obj.
  const fs::path sub = dir_ / "Models" / ".." / "Models";
  // The output field names the file whose bytes must stay unchanged when it differs from the -o
  // path; left empty, it means the -o path itself.
  const struct {
    std::vector<std::string> args;
    fs::path output;
  } cases[] = {
      {{"pack", doc.string(), "-o", doc.string()}, doc},
      {{"pack", doc.string(), "-o", (sub / "crate.obj").string()}, dir_ / "Models" / "crate.obj"},
      {{"pack", doc.string(), "-o", (dir_ / "Models" / "crate.mtl").string()}, {}},
      {{"pack", doc.string(), "-o", (dir_ / "Models" / "crate.png").string()}, {}},
      {{"pack", doc.string(), "-o", (dir_ / "WAV" / "hello.wav").string()}, {}},
      {{"pack", doc.string(), "-o", (dir_ / "alias.mp4").string()}, {}},
      {{"video", doc.string(), "-o", doc.string()}, {}},
      {{"video", doc.string(), "-o", (dir_ / "Models" / "crate.png").string()}, {}},
      {{"video", doc.string(), "-o", (dir_ / "alias.mp4").string()}, {}},
      {{"video", pak.string(), "-o", pak.string()}, {}},
      {{"video", pak.string(), "--clicks", clicks.string(), "-o", clicks.string()}, {}},
      {{"export-java", doc.string(), "-o", doc.string()}, {}},
      {{"export-java", doc.string(), "-o", (dir_ / "Models" / "crate.mtl").string()}, {}},
      {{"export-java", doc.string(), "-o", (dir_ / "WAV" / "hello.wav").string()}, {}},
      {{"export-web", doc.string(), "-o", doc.string()}, {}},
      {{"export-web", doc.string(), "-o", (dir_ / "Models" / "crate.png").string()}, {}},
  };
  // Each run must exit 1, name the output followed by ": the story reads this file", and leave the
  // protected file byte for byte as it was.
  for (const auto& c : cases) {
    const fs::path output = c.args.back();
    const fs::path file = c.output.empty() ? output : c.output;
    const std::string before = Slurp(file);
    const auto run = Cli(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0] << " " << output;
    EXPECT_NE(run.err.find(output.string() + ": the story reads this file"), std::string::npos)
        << run.err;
    EXPECT_EQ(Slurp(file), before) << c.args[0] << " " << output;
  }
  // The package written over with a package of its own story is no file the document reads.
  EXPECT_EQ(Cli({"pack", doc.string(), "-o", pak.string()}).status, 0);
}
