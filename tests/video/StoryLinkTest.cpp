// Links in balloons while a video is made: a package link is followed as the player follows it
// (the linked story plays on in the same video), a web address is skipped with a note, and a
// document is packed first as the run command packs it.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/video/VideoTools.h"

namespace videotest {
namespace {

using nlohmann::json;

TEST(StoryLinks, APackageLinkIsFollowedAndAWebAddressNoted) {
  Scratch scratch("video-links");
  const fs::path demo = scratch.Path() / "demo";
  fs::copy(fs::path(VARIRER_SOURCE_DIR) / "samples" / "demo", demo, fs::copy_options::recursive);
  json story;
  std::ifstream(demo / "story.json") >> story;
  for (json& row : story["rows"]) {
    if (row["name"] == "Fukidashi_Usagi") row["cells"][1]["words"] = "https://example.com/page\r\nこんにちは";
    if (row["name"] == "Fukidashi_Robo") row["cells"][2]["words"] = "next.mrpak\r\nつぎの おはなし";
  }
  std::ofstream(demo / "story.json") << story.dump();
  const fs::path document = demo / "Linked.varirer";
  const auto built = RunCli({"build", (demo / "story.json").string(), "-o", document.string()});
  ASSERT_EQ(built.status, 0) << built.err;
  fs::copy_file(DemoPackage(), demo / "next.mrpak");

  const fs::path out = scratch.Path() / "linked.mp4";
  const auto run = RunCli({"video", document.string(), "-o", out.string(), "--size", "160x120"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("web address skipped: https://example.com/page"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("following the link to " + (demo / "next.mrpak").string()), std::string::npos)
      << run.err;
  // Three frames of the first story, then the whole demo from its start.
  const auto plain = RunCli({"video", DemoPackage().string(), "-o", (scratch.Path() / "plain.mp4").string(),
                             "--size", "160x120"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const double linked = json::parse(run.out)["seconds"], alone = json::parse(plain.out)["seconds"];
  EXPECT_GT(linked, alone + 5) << run.out << plain.out;

  // A link to a package that is not there ends the video where it stood, with a note.
  fs::remove(demo / "next.mrpak");
  const auto broken = RunCli({"video", document.string(), "-o", out.string(), "--size", "160x120"});
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_NE(broken.err.find("the file cannot be found; the video ends here"), std::string::npos)
      << broken.err;
  EXPECT_LT(json::parse(broken.out)["seconds"].get<double>(), alone);
}

}  // namespace
}  // namespace videotest
