// varirer-cli export-web and export-java on the demo document.
#include <gtest/gtest.h>

#include "tests/export/ExportFixture.h"
#include "tests/support/RunProgram.h"

namespace {

using namespace exporttest;

// Both paths are built from VARIRER_BIN_DIR, so the tests need the built varirer-cli and the demo
// document at samples/demo beside the binary folder.
const std::string kCli = std::string(VARIRER_BIN_DIR) + "/varirer-cli";
const std::string kDemo = std::string(VARIRER_BIN_DIR) + "/../samples/demo/Demo.varirer";

TEST(CliExport, JavaTextOfTheDemo) {
  ScratchFolder dir;
  const auto result = testsupport::RunProgram(kCli, {"export-java", kDemo, "-o", (dir.path() / "t.txt").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string text = ReadScript(dir.path() / "t.txt");
  // rfind at position 0 can match only at the start, so this checks that the text begins with the
  // timeline array declaration and its first row.
  EXPECT_EQ(text.rfind("\tprivate double _timeLine[][][] = {\n\t\t{\n\t\t\t{-1,", 0), 0u);
  EXPECT_EQ(CountPrefix(text, "\t\t},"), 12u);  // one block per row of the demo
}

TEST(CliExport, JavaScriptTypeWritesTheScriptsOnly) {
  ScratchFolder dir;
  // With a .js output path, the export writes the story script, the model scripts and the sounds,
  // but neither the lib folder nor an HTML page.
  const auto result = testsupport::RunProgram(kCli, {"export-web", kDemo, "-o", (dir.path() / "s.js").string(), "--flavour", "Kestrum3D"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Progress goes to stderr, and the run must get as far as the 100% line.
  EXPECT_NE(result.err.find("export 100%"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::exists(dir.path() / "s.js"));
  EXPECT_TRUE(fs::exists(dir.path() / "models" / "Robo.js"));
  EXPECT_TRUE(fs::exists(dir.path() / "sounds" / "bgm.ogg"));
  EXPECT_FALSE(fs::exists(dir.path() / "lib"));
  EXPECT_FALSE(fs::exists(dir.path() / "s.html"));
}

TEST(CliExport, AFileThatCannotBeWrittenFailsWithItsPath) {
  // A folder standing where the export writes a file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"s.html", "s.js"},
      {"s.html", "s.html"},
      {"s.html", "lib/TimeLine.js"},
      {"s.js", "models/Robo.js"},
  };
  // Each case puts a folder at the path of one file the export writes, so writing that file fails.
  // The page's extension decides whether the HTML page and the lib scripts are written at all.
  for (const auto& [page, blocked] : cases) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / blocked);
    const auto result = testsupport::RunProgram(
        kCli, {"export-web", kDemo, "-o", (dir.path() / page).string()});
    EXPECT_EQ(result.status, 1) << blocked;
    // The error output must name the blocked file's full path followed by a colon and a space.
    EXPECT_NE(result.err.find((dir.path() / blocked).string() + ": "), std::string::npos)
        << blocked << ": " << result.err;
  }
}

TEST(CliExport, BadArgumentsFailWithOneLine) {
  ScratchFolder dir;
  // The cases are: no -o option, an unknown flavour, an output folder that does not exist, a
  // document that does not exist, and an input file of another kind.
  const std::vector<std::vector<std::string>> cases = {
      {"export-web", kDemo},
      {"export-web", kDemo, "-o", (dir.path() / "a.html").string(), "--flavour", "nivolux3d"},
      {"export-web", kDemo, "-o", (dir.path() / "missing" / "a.html").string()},
      {"export-web", (dir.path() / "none.varirer").string(), "-o", (dir.path() / "a.html").string()},
      {"export-java", kDemo, "-o", (dir.path() / "missing" / "t.txt").string()},
      {"export-java", (dir.path() / "x.mrpak").string(), "-o", (dir.path() / "t.txt").string()},
  };
  for (const auto& args : cases) {
    const auto result = testsupport::RunProgram(kCli, args);
    EXPECT_EQ(result.status, 1) << args[0] << " " << args.back();
    EXPECT_EQ(result.err.rfind("varirer-cli: ", 0), 0u) << result.err;
    // No failing run may leave a.html behind, including the runs whose output path was valid.
    EXPECT_FALSE(fs::exists(dir.path() / "a.html"));
  }
}

}  // namespace
