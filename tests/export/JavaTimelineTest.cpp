// The Java timeline text, byte for byte.
#include <gtest/gtest.h>

#include "export/JavaTimeline.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;

// Writes the timeline into the scratch folder and reads it back through ReadScript, so each call
// also checks the byte-order mark and the CR LF line ends; a failed write fails the test but the
// read still goes ahead.
std::string JavaText(const Story& story, const ScratchFolder& dir) {
  const fs::path path = dir.path() / "timeline.txt";
  EXPECT_TRUE(exporter::WriteJavaTimeline(story.scene, story.rows, path));
  return ReadScript(path);
}

// The Story's camera row already has a key at cell 0, so a key at 2 makes three cells, and each
// one is written as the same rest group.
TEST(JavaTimeline, CameraRowOfThreeCells) {
  Story story;
  story.rows[0].MakeKey(2);  // cell 1 stays empty, still written
  ScratchFolder dir;
  const std::string group = "{-1,0.000,0.000,0.000,0.000,0.000,0.000,1.000,1.000,1.000},";
  EXPECT_EQ(JavaText(story, dir), "\tprivate double _timeLine[][][] = {\n\t\t{\n\t\t\t" + group +
                                      group + group + "\n\t\t},\n\t};\n");
}

TEST(JavaTimeline, RowsCellsAndAnimations) {
  Story story;
  auto& hero = story.AddRow(u"hero");
  hero.m_animationNames = {u"Walk"};
  // With its cells cleared, the hero row is still written, as an empty cell line between its
  // braces.
  story.rows[1].m_cells.clear();
  story.AddRow(u"robo").m_animationNames = {u"Idle", u"Wave"};
  scene::CMotion motion;
  motion.m_position = {1, 2, 3};
  motion.m_rotation = {0, 90, 0};
  story.rows[2].SetMotion(0, motion);
  story.rows[2].SetAnimation(0, u"Idle");
  // Idle is index 0 of robo's names and gives the 0 at the head of the first group; Run is not
  // among them, so the second group starts with -1.
  story.rows[2].SetAnimation(1, u"Run");  // not an animation of this model
  ScratchFolder dir;
  EXPECT_EQ(JavaText(story, dir),
            "\tprivate double _timeLine[][][] = {\n"
            "\t\t{\n\t\t\t{-1,0.000,0.000,0.000,0.000,0.000,0.000,1.000,1.000,1.000},\n\t\t},\n"
            "\t\t{\n\t\t\t\n\t\t},\n"
            "\t\t{\n\t\t\t{0,1.000,2.000,3.000,0.000,90.000,0.000,1.000,1.000,1.000},"
            "{-1,0.000,0.000,0.000,0.000,0.000,0.000,1.000,1.000,1.000},\n\t\t},\n"
            "\t};\n");
}

// The folder "no" is never created, so the file cannot be opened and the writer returns false.
TEST(JavaTimeline, UncreatableFileIsFalse) {
  Story story;
  ScratchFolder dir;
  EXPECT_FALSE(exporter::WriteJavaTimeline(story.scene, story.rows, dir.path() / "no" / "t.txt"));
}

}  // namespace
