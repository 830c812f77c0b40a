// The browser package: the steps, the folder layout, the pages and the conversions started.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "export/Flavour.h"
#include "export/WebPackage.h"
#include "platform/Encoding.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;
using exporter::Flavour;
using exporter::WebFileType;

// Records the conversions and the progress value at each start.
struct RecordingConverter : exporter::SoundConverter {
  // Points at the atomic the export reports into, so each Start can sample how far the export had
  // got; it must be set before any conversion starts, because Start reads through it.
  std::atomic<float>* progress = nullptr;
  // Kept parallel to progressAtStart: entry i of each belongs to the same conversion.
  std::vector<exporter::Conversion> started;
  std::vector<float> progressAtStart;
  void Start(const exporter::Conversion& c) override {
    started.push_back(c);
    progressAtStart.push_back(*progress);
  }
};

// Creates the missing parent folders first so that a deep path can be written in one call. The
// default content of one character is enough for the fs::exists checks.
void Touch(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // caller looks at it.
  std::ofstream(path) << text;
}

// A program folder holding both library folders.
fs::path MakeProgramFolder(const fs::path& root) {
  // Both flavours' library folders are filled whatever flavour a test exports, so a test can show
  // that only the chosen flavour's files get copied.
  for (Flavour f : {Flavour::Nivolux3D, Flavour::Kestrum3D}) {
    const fs::path library = exporter::LibraryFolder(root, f);
    // Each library file holds its own name, so a copied file's content shows which source it came
    // from; lib/ToonGLSL.js must read "ToonGLSL.js", for example.
    for (auto name : exporter::LibraryFiles(f)) Touch(library / "lib" / std::string(name), std::string(name));
    Touch(library / "models" / "VarirerCamera.js");
    Touch(library / "fullScreen.css");
  }
  return root;
}

// Owns everything one export needs. Members are built in declaration order, so the scratch folder
// exists before the constructor body builds paths inside it, and the converter and progress
// outlive the job that uses them.
struct Export {
  ScratchFolder dir;
  Story story;
  RecordingConverter converter;
  std::atomic<float> progress{0};
  exporter::WebExportJob job;

  Export() {
    job.programFolder = MakeProgramFolder(dir.path() / "program");
    job.documentPath = dir.path() / "doc" / "Story.varirer";
    // Links the recorder to the same progress value the export writes, so the samples match what
    // ExportWebPackage reports.
    converter.progress = &progress;
  }
  void Run() {
    // Hands the story's scene, rows and sounds to the export together with the recorder; the tests
    // then inspect the files written and the recorded conversions.
    exporter::ExportWebPackage(job, story.scene, story.rows, story.sounds, converter, progress);
  }
};

TEST(WebPackage, Html5WritesPageLibraryScriptsSoundsAndTextures) {
  Export e;
  e.story.SetSounds({u"a.wav", u"b.wav"});
  e.story.scene.m_soundFolder = u"WAV";
  e.story.scene.m_materials.resize(2);
  // The texture name uses a backslash separator and the toon texture a slash. Both are found below
  // Models and are copied flat into out/models, as t.png and u.png.
  e.story.scene.m_materials[1].m_texture = u"sub\\t.png";
  e.story.scene.m_materials[1].m_toonTexture = u"toon/u.png";
  e.story.scene.m_materials[1].m_textureFolder =
      platform::FromUtf8((e.dir.path() / "doc" / "Models").string());
  Touch(e.dir.path() / "doc" / "Models" / "sub" / "t.png");
  Touch(e.dir.path() / "doc" / "Models" / "toon" / "u.png");
  MakeCube(e.story.AddRow(u"hero"), 0);
  // A second row with the same name; the test checks only that models/hero.js exists, not how the
  // duplicate is named.
  MakeCube(e.story.AddRow(u"hero"), 0);
  // A row name that climbs out of its folder; the checks after Run show that no script lands
  // outside models.
  MakeCube(e.story.AddRow(u"../escape"), 0);
  e.job.chosenPath = e.dir.path() / "out" / "story.html";
  e.job.flavour = Flavour::Kestrum3D;
  e.Run();

  const fs::path out = e.dir.path() / "out";
  EXPECT_EQ(e.progress.load(), 100.0f);
  EXPECT_TRUE(fs::exists(out / "story.html"));
  EXPECT_TRUE(fs::exists(out / "story.js"));
  // Only the chosen flavour's library list is copied, byte for byte. GLSL.js is in the Nivolux3D
  // list (see FlavourByExactName), so it must be absent here.
  EXPECT_EQ(ReadBytes(out / "lib" / "ToonGLSL.js"), "ToonGLSL.js");
  EXPECT_EQ(ReadBytes(out / "lib" / "Kestrum3D.js"), "Kestrum3D.js");
  EXPECT_FALSE(fs::exists(out / "lib" / "GLSL.js"));
  EXPECT_TRUE(fs::exists(out / "models" / "VarirerCamera.js"));
  EXPECT_TRUE(fs::exists(out / "fullScreen.css"));
  EXPECT_TRUE(fs::exists(out / "models" / "hero.js"));
  EXPECT_TRUE(fs::exists(out / "models" / "t.png"));
  EXPECT_TRUE(fs::exists(out / "models" / "u.png"));
  EXPECT_TRUE(fs::is_directory(out / "sounds"));
  // A row name that would leave the folder models writes no script anywhere.
  EXPECT_FALSE(fs::exists(out / "escape.js"));
  EXPECT_FALSE(fs::exists(out / "models" / ".." / "escape.js"));

  // Sound sources are found in the document's folder joined with the scene's sound folder, here
  // doc/WAV.
  const fs::path wav = e.dir.path() / "doc" / "WAV";
  // Two sounds in two formats give four conversions, started sound by sound with mp3 before ogg.
  ASSERT_EQ(e.converter.started.size(), 4u);
  const std::pair<const char*, const char*> expected[] = {
      {"a.wav", "a.mp3"}, {"a.wav", "a.ogg"}, {"b.wav", "b.mp3"}, {"b.wav", "b.ogg"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(e.converter.started[i].source, wav / expected[i].first);
    EXPECT_EQ(e.converter.started[i].target, out / "sounds" / expected[i].second);
  }
  // Sound i of n entries (the stop entry included) starts at i / n x 10 + 80.
  EXPECT_FLOAT_EQ(e.converter.progressAtStart[0], 80.0f);
  // With two sounds plus the stop entry, n = 3. Conversion 0 (a.mp3, sound 0) starts at 0/3 x 10 +
  // 80 = 80, and conversion 2 (b.mp3, sound 1) starts at 1/3 x 10 + 80, about 83.33.
  EXPECT_FLOAT_EQ(e.converter.progressAtStart[2], 1.0f / 3 * 10 + 80);
}

TEST(WebPackage, JavaScriptTypeWritesNoPageLibraryCameraOrStyle) {
  Export e;
  e.job.chosenPath = e.dir.path() / "out" / "story.js";
  // With the JavaScript file type the chosen path itself names the story script.
  e.job.fileType = WebFileType::JavaScript;
  e.Run();
  const fs::path out = e.dir.path() / "out";
  EXPECT_TRUE(fs::exists(out / "story.js"));
  EXPECT_FALSE(fs::exists(out / "story.html"));
  EXPECT_FALSE(fs::exists(out / "lib"));
  EXPECT_FALSE(fs::exists(out / "models" / "VarirerCamera.js"));
  EXPECT_FALSE(fs::exists(out / "fullScreen.css"));
  // The models folder is still created even though no row was added.
  EXPECT_TRUE(fs::is_directory(out / "models"));
  // Only the stop entry: no conversion, the folder sounds all the same.
  EXPECT_TRUE(e.converter.started.empty());
  EXPECT_TRUE(fs::is_directory(out / "sounds"));
  EXPECT_EQ(e.progress.load(), 100.0f);
}

TEST(WebPackage, StoryScriptPathReplacesOrAppendsTheExtension) {
  EXPECT_EQ(exporter::StoryScriptPath("/o/story.html"), fs::path("/o/story.js"));
  // A name without an extension gets .js appended.
  EXPECT_EQ(exporter::StoryScriptPath("/o/story"), fs::path("/o/story.js"));
  // Only the last extension is replaced: a.b.html becomes a.b.js, not a.js.
  EXPECT_EQ(exporter::StoryScriptPath("/o/a.b.html"), fs::path("/o/a.b.js"));
}

TEST(WebPackage, PagesOfBothFlavours) {
  ScratchFolder dir;
  // The third argument names the story. Both pages load it as story.js, and only the Kestrum3D
  // page also builds its canvas ids and its initWebGL arguments from it.
  ASSERT_TRUE(exporter::WriteHtmlPage(Flavour::Nivolux3D, dir.path() / "n.html", "story"));
  EXPECT_EQ(ReadScript(dir.path() / "n.html"),
            "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n"
            "<title>Vurur Varirer Web Player</title>\n"
            "<link type=\"text/css\" rel=\"stylesheet\" href=\"fullScreen.css\" />\n"
            "<script type=\"text/javascript\" src=\"lib/RiravErizuvo.js\"></script>\n"
            "<script type=\"text/javascript\" src=\"story.js\"></script>\n"
            "<script type=\"text/javascript\">\n\n</script>\n</head>\n"
            "<body onload=\"initWebGL(true);\">\n"
            "<canvas id=\"Nivolux3D-Canvas\" width=\"800\" height=\"600\"></canvas>\n"
            "<canvas style='visibility:hidden;' id='Nivolux3D-Canvas2D' width='1024' height='1024'></canvas>\n"
            "</body>\n</html>\n");
  ASSERT_TRUE(exporter::WriteHtmlPage(Flavour::Kestrum3D, dir.path() / "k.html", "story"));
  EXPECT_EQ(ReadScript(dir.path() / "k.html"),
            "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n\t<meta charset=\"UTF-8\">\n"
            "\t<title>Vurur Varirer Web Player</title>\n"
            "\t<link type=\"text/css\" rel=\"stylesheet\" href=\"fullScreen.css\" />\n"
            "\t<script type=\"text/javascript\" src=\"lib/RiravErizuvo.js\"></script>\n"
            "\t<script type=\"text/javascript\" src=\"story.js\"></script>\n"
            "\t<script type=\"text/javascript\">\n\n\t</script>\n</head>\n"
            "<body onload='initWebGL(\"story-Canvas\",\"story-Canvas2D\",true);'>\n"
            "\t<canvas id=\"story-Canvas\" width=\"800\" height=\"600\"></canvas>\n"
            "\t<canvas style='visibility:hidden;' id='story-Canvas2D' width='1024' height='1024'></canvas>\n"
            "</body>\n</html>\n");
}

TEST(WebPackage, FlavourByExactName) {
  EXPECT_EQ(exporter::FlavourNamed("Nivolux3D"), Flavour::Nivolux3D);
  EXPECT_EQ(exporter::FlavourNamed("Kestrum3D"), Flavour::Kestrum3D);
  // Matching is case-sensitive, so a lower-case spelling yields no flavour.
  EXPECT_FALSE(exporter::FlavourNamed("nivolux3d").has_value());
  // These fixed indices pin the order of the library file lists; reordering a list breaks these
  // checks.
  EXPECT_EQ(exporter::LibraryFiles(Flavour::Nivolux3D)[5], "GLSL.js");
  EXPECT_EQ(exporter::LibraryFiles(Flavour::Nivolux3D)[6], "Nivolux3D.js");
  EXPECT_EQ(exporter::LibraryFiles(Flavour::Kestrum3D)[11], "RiravErizuvo.js");
}

TEST(SoundConverter, ArgumentVectorAndRealConversions) {
  // The ffmpeg path is element 0, and a source path containing a space stays one element. The
  // target is replaced by a hidden name beside it (.x.converting.mp3); the later test shows that a
  // finished file is renamed into place.
  EXPECT_EQ(exporter::FfmpegConverter::Arguments("/usr/bin/ffmpeg", {"/a b/x.wav", "/o/x.mp3"}),
            (std::vector<std::string>{"/usr/bin/ffmpeg", "-nostdin", "-y", "-loglevel", "error",
                                      "-i", "/a b/x.wav", "/o/.x.converting.mp3"}));
  const fs::path ffmpeg = exporter::FindFfmpeg("/nonexistent");
  // An empty path means no ffmpeg was found, so the real conversions below are skipped rather than
  // failed.
  if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
  ScratchFolder dir;
  const fs::path wav = fs::path(VARIRER_SOURCE_DIR) / "samples" / "demo" / "WAV" / "end.wav";
  exporter::FfmpegConverter converter(ffmpeg);
  converter.Start({wav, dir.path() / "end.mp3"});
  converter.Start({wav, dir.path() / "end.ogg"});
  // A missing source must fail on its own without stopping the two good conversions.
  converter.Start({dir.path() / "missing.wav", dir.path() / "missing.mp3"});
  // Wait returns only the failed conversions, each carrying its conversion so the target can be
  // checked.
  const auto failures = converter.Wait();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].conversion.target, dir.path() / "missing.mp3");
  EXPECT_GT(fs::file_size(dir.path() / "end.mp3"), 1000u);
  EXPECT_GT(fs::file_size(dir.path() / "end.ogg"), 1000u);
  // The bytes OggS at the start show that the ogg target really holds Ogg data and is not a copy
  // of the wav.
  EXPECT_EQ(ReadBytes(dir.path() / "end.ogg").substr(0, 4), "OggS");
}

// A stand-in converter that notes how many conversions run at once, takes a while, and fails for
// a source whose name says so after writing half a file: at most the limit run together, a
// failure leaves neither the target nor its temporary file, and a success is renamed into place.
TEST(SoundConverter, RunsAtMostItsLimitAtOnceAndPutsOnlyFinishedFilesInPlace) {
  ScratchFolder dir;
  const fs::path fake = dir.path() / "fake-ffmpeg";
  {
    std::ofstream script(fake);
    // In the argument order shown in the script, $6 is the source and $7 the temporary target.
    // Each run leaves a marker named after its process id, so listing the markers counts how many
    // runs are alive. The sleep makes runs overlap, and half is written before the failure check,
    // so a failing run leaves a partial file behind.
    script << "#!/bin/sh\n"
              "# arguments: -nostdin -y -loglevel error -i SOURCE TARGET\n"
              "dir=$(dirname \"$0\")\n"
              "touch \"$dir/running.$$\"\n"
              "ls \"$dir\" | grep -c '^running' >> \"$dir/counts\"\n"
              "sleep 0.3\n"
              "echo half > \"$7\"\n"
              "rm \"$dir/running.$$\"\n"
              "case \"$6\" in *bad*) exit 1;; esac\n"
              "echo whole > \"$7\"\n";
  }
  // Gives the owner execute permission so the converter can run the script directly.
  fs::permissions(fake, fs::perms::owner_all);
  const fs::path out = dir.path() / "sounds";
  fs::create_directories(out);
  std::vector<exporter::FfmpegConverter::Failure> failures;
  {
    // A limit of two conversions running at once.
    exporter::FfmpegConverter converter(fake, 2);
    for (const std::string name : {"a", "b", "bad", "c", "d", "e"}) {
      converter.Start({dir.path() / (name + ".wav"), out / (name + ".mp3")});
    }
    // The inner block destroys the converter before the folder is listed, so whatever its
    // destructor does has finished first.
    failures = converter.Wait();
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].conversion.target, out / "bad.mp3");
  EXPECT_EQ(failures[0].reason, "ffmpeg ended with status 1");
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) {
    files.insert(entry.path().filename().string());
  }
  // Only finished targets remain: no bad.mp3 and no hidden .converting file.
  EXPECT_EQ(files, (std::set<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}));
  // whole, not half, shows that the file renamed into place is the one written after the script's
  // last step.
  EXPECT_EQ(ReadBytes(out / "e.mp3"), "whole\n");
  std::ifstream counts(dir.path() / "counts");
  int most = 0, seen = 0;
  // Each run appends one count line, giving six lines; the largest count is the most runs that
  // were alive at one moment.
  for (int count = 0; counts >> count; ++seen) most = std::max(most, count);
  EXPECT_EQ(seen, 6);
  EXPECT_LE(most, 2);
}

}  // namespace
