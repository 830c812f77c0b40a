// What the grid paints: keys, the current cell and frame line, the block outline, names and the
// caption, where the geometry puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "PaneScene.h"
#include "editor/timeline/GridPaint.h"

using editor::timeline::PaintPlan;
using editor::timeline::PaintStep;
using editor::timeline::PlanGridPaint;
using editor::timeline::Rgb;
using editor::timeline::SystemColors;
using editor::timeline::TimeLineGrid;
using Kind = PaintStep::Kind;

namespace {

const SystemColors kColors{{10, 36, 106}, {212, 208, 200}};

std::vector<PaintStep> StepsOf(const PaintPlan& plan, Kind kind, Rgb color) {
  std::vector<PaintStep> steps;
  for (const auto& step : plan) {
    if (step.kind == kind && step.color == color) steps.push_back(step);
  }
  return steps;
}

bool HasRect(const std::vector<PaintStep>& steps, int l, int t, int r, int b) {
  return std::any_of(steps.begin(), steps.end(), [&](const PaintStep& s) {
    return s.left == l && s.top == t && s.right == r && s.bottom == b;
  });
}

TEST(GridPaint, KeysCurrentCellFrameLineAndBlockWhereTheGeometrySays) {
  panetest::PaneScene s;  // keys at frame 0 of every row
  s.rows[1].MakeKey(3);
  s.rows[1].MakeKey(4);
  s.rows[2].MakeKey(200);  // beyond the visible frames
  s.rows[1].m_lock = true;
  s.scene.m_frame = 4;
  s.scene.m_selectedRow = 1;
  TimeLineGrid grid;
  grid.m_selection = {2, 1, 5, 2};
  const int cw = 600, ch = 140;  // 50 frames, 6 rows of room
  const PaintPlan plan = PlanGridPaint(s.scene, s.rows, grid, cw, ch, kColors);

  // The white background comes first, the caption last.
  ASSERT_FALSE(plan.empty());
  EXPECT_EQ(plan.front().kind, Kind::Fill);
  EXPECT_EQ(plan.front().color, editor::timeline::kWhite);
  EXPECT_EQ(plan.back().kind, Kind::Text);
  EXPECT_EQ(plan.back().text, u"4フレーム");
  EXPECT_EQ(plan.back().left, 1);

  // Keys: 9 x 21 boxes sharing borders; the key at 200 is out of view.
  const auto keys = StepsOf(plan, Kind::Box, editor::timeline::kKeyFill);
  EXPECT_TRUE(HasRect(keys, 200, 20, 209, 41));  // camera, frame 0
  EXPECT_TRUE(HasRect(keys, 224, 40, 233, 61));  // Girl, frame 3
  EXPECT_TRUE(HasRect(keys, 232, 40, 241, 61));  // Girl, frame 4
  EXPECT_FALSE(HasRect(keys, 1800, 60, 1809, 81));
  // Locked rows' boxes are grey too, the others white.
  EXPECT_TRUE(HasRect(keys, 180, 44, 192, 56));
  EXPECT_TRUE(HasRect(StepsOf(plan, Kind::Box, editor::timeline::kWhite), 180, 24, 192, 36));

  // The current cell and the selected name in the highlight colour.
  const auto highlight = StepsOf(plan, Kind::Fill, kColors.highlight);
  EXPECT_TRUE(HasRect(highlight, 233, 41, 240, 60));
  EXPECT_TRUE(HasRect(highlight, 1, 41, 200, 60));
  // The current-frame line through the middle of the column, over the whole height.
  EXPECT_TRUE(HasRect(StepsOf(plan, Kind::Line, editor::timeline::kFrameLine), 236, 0, 236, ch));
  // The block outline.
  EXPECT_TRUE(
      HasRect(StepsOf(plan, Kind::Frame, editor::timeline::kBlockOutline), 216, 40, 249, 81));
  // The current cell is painted over its key, the block outline after both.
  auto index = [&](Kind kind, Rgb color, int l, int t) {
    return std::find_if(plan.begin(), plan.end(),
                        [&](const PaintStep& p) {
                          return p.kind == kind && p.color == color && p.left == l && p.top == t;
                        }) -
           plan.begin();
  };
  EXPECT_LT(index(Kind::Box, editor::timeline::kKeyFill, 232, 40),
            index(Kind::Fill, kColors.highlight, 233, 41));
  EXPECT_LT(index(Kind::Fill, kColors.highlight, 233, 41),
            index(Kind::Frame, editor::timeline::kBlockOutline, 216, 40));

  // Names: white on the selected row, black otherwise; frame numbers every ten frames.
  const auto white = StepsOf(plan, Kind::Text, editor::timeline::kWhite);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white[0].text, u"Girl");
  EXPECT_EQ(white[0].top, 41);
  const auto numbers = StepsOf(plan, Kind::Text, editor::timeline::kNumberColor);
  ASSERT_EQ(numbers.size(), 6u);  // 0, 10, ..., 50
  EXPECT_EQ(numbers[1].text, u"10");
  EXPECT_EQ(numbers[1].left, 280);
}

TEST(GridPaint, ScrolledGridHidesWhatIsLeftOfOrAboveTheView) {
  panetest::PaneScene s;
  s.rows[1].MakeKey(3);
  s.rows[1].MakeKey(30);
  s.scene.m_frame = 2;
  s.scene.m_selectedRow = 0;
  TimeLineGrid grid;
  grid.m_firstFrame = 10;
  grid.m_firstRow = 1;
  const PaintPlan plan = PlanGridPaint(s.scene, s.rows, grid, 600, 140, kColors);
  const auto keys = StepsOf(plan, Kind::Box, editor::timeline::kKeyFill);
  // Frame 30 of row 1 shows in the first visible row; frame 3 is scrolled away.
  EXPECT_TRUE(HasRect(keys, 360, 20, 369, 41));
  EXPECT_FALSE(HasRect(keys, 144, 20, 153, 41));
  // The current frame (2) and the selected row (0) are out of view: no current cell, no line.
  EXPECT_TRUE(StepsOf(plan, Kind::Line, editor::timeline::kFrameLine).empty());
  EXPECT_TRUE(StepsOf(plan, Kind::Fill, kColors.highlight).empty());
  // The camera row's name is not drawn.
  for (const auto& step : StepsOf(plan, Kind::Text, editor::timeline::kBlack)) {
    EXPECT_NE(step.text, u"Camera");
  }
}

TEST(GridPaint, NoRowsPaintsOnlyTheFrameCaptionAndNumbers) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_frameCount = 500;
  TimeLineGrid grid;
  const PaintPlan plan = PlanGridPaint(scene, rows, grid, 400, 100, kColors);
  EXPECT_TRUE(StepsOf(plan, Kind::Line, editor::timeline::kGridLine).empty());
  EXPECT_TRUE(StepsOf(plan, Kind::Box, editor::timeline::kKeyFill).empty());
  EXPECT_EQ(plan.back().text, u"0フレーム");
}

TEST(GridPaint, TheLongestStoredTimelinePaintsOnlyItsVisibleFrames) {
  // A stored length of 2^31 - 1 frames, scrolled to either end: only what is visible is painted,
  // every number stays in range and the last frames are numbered.
  const std::int32_t longest = std::numeric_limits<std::int32_t>::max();
  for (const std::int32_t first : {0, longest - 47}) {
    panetest::PaneScene s;
    s.scene.m_frameCount = longest;
    s.scene.m_frame = longest - 1;
    s.scene.m_selectedRow = 1;
    TimeLineGrid grid;
    grid.m_firstFrame = first;
    grid.m_selection = {first == 0 ? 0 : longest - 60, 1, longest - 1, 2};
    const PaintPlan plan = PlanGridPaint(s.scene, s.rows, grid, 600, 140, kColors);
    EXPECT_LT(plan.size(), 200u) << first;
    for (const auto& step : plan) {
      EXPECT_GE(step.left, -32) << first;
      EXPECT_LE(step.right, 600 + 32) << first;
    }
    const auto numbers = StepsOf(plan, Kind::Text, editor::timeline::kNumberColor);
    const auto lines = StepsOf(plan, Kind::Line, editor::timeline::kFrameLine);
    if (first == 0) {
      ASSERT_EQ(numbers.size(), 6u);  // 0 .. 50
      EXPECT_TRUE(lines.empty());     // the current frame is far right
    } else {
      // Frames 2147483600 .. 2147483647 are in view: numbered up to 2147483640, the last ten.
      ASSERT_EQ(numbers.size(), 5u);
      EXPECT_EQ(numbers[0].text, u"2147483600");
      EXPECT_EQ(numbers[0].left, 200);
      EXPECT_EQ(numbers[4].text, u"2147483640");
      EXPECT_EQ(numbers[4].left, 200 + (2147483640 - first) * 8);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].left, 200 + (longest - 1 - first) * 8 + 4);
      // The block begins left of the view: its outline runs on from there to its last frame.
      const auto block = StepsOf(plan, Kind::Frame, editor::timeline::kBlockOutline);
      ASSERT_EQ(block.size(), 1u);
      EXPECT_LT(block[0].left, 200);
      EXPECT_EQ(block[0].right, 200 + (longest - 1 - first) * 8 + 9);
    }
    EXPECT_EQ(plan.back().text, u"2147483646フレーム");
  }
}

}  // namespace
