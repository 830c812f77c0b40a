// The grid's hit test and scroll ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "PaneScene.h"
#include "editor/timeline/TimeLineGrid.h"

using editor::timeline::HorizontalScrollRange;
using editor::timeline::ScrollAction;
using editor::timeline::ScrollRange;
using editor::timeline::TimeLineGrid;
using editor::timeline::VerticalScrollRange;

namespace {

struct HitCase {
  const char* what;
  int firstFrame, firstRow;
  int x, y;
  int frame, row;  // expected current frame and selected row
  bool lockToggled;
};

TEST(TimeLineGrid, HitTestCellMovesFrameAndRowWhereTheGeometrySays) {
  const HitCase cases[] = {
      // The header moves only the current frame.
      {"header", 0, 0, 200 + 8 * 7 + 3, 5, 7, 2, false},
      {"header scrolled", 10, 0, 200 + 8 * 2, 19, 12, 2, false},
      {"header over the name column truncates toward zero", 0, 0, 195, 0, 0, 2, false},
      // The name column selects the row only.
      {"name column", 0, 0, 50, 20 + 20 * 1 + 5, 3, 1, false},
      {"lock box left edge", 0, 0, 180, 20 + 20 * 3, 3, 3, true},
      {"lock box right edge", 0, 0, 192, 20 + 20 * 2 + 19, 3, 2, true},
      {"just right of the lock box", 0, 0, 193, 25, 3, 0, false},
      {"just left of the lock box", 0, 0, 179, 25, 3, 0, false},
      // Cells select both.
      {"cell", 0, 0, 200 + 8 * 4, 20 + 20 * 2, 4, 2, false},
      {"cell scrolled", 5, 1, 200 + 8 * 4 + 7, 20 + 20 * 1 + 1, 9, 2, false},
      // Past the last row.
      {"below the last row", 0, 0, 300, 20 + 20 * 4, 3, -1, false},
      {"below the last visible row when scrolled", 0, 2, 300, 20 + 20 * 2, 3, -1, false},
  };
  for (const auto& c : cases) {
    panetest::PaneScene s;
    s.scene.m_frame = 3;
    s.scene.m_selectedRow = 2;
    TimeLineGrid grid;
    grid.m_firstFrame = c.firstFrame;
    grid.m_firstRow = c.firstRow;
    EXPECT_EQ(grid.HitTestCell(s.scene, s.rows, c.x, c.y), c.lockToggled) << c.what;
    EXPECT_EQ(s.scene.m_frame, c.frame) << c.what;
    EXPECT_EQ(s.scene.m_selectedRow, c.row) << c.what;
    bool anyLocked = false;
    for (const auto& row : s.rows) anyLocked |= row.m_lock;
    EXPECT_EQ(anyLocked, c.lockToggled) << c.what;
    if (c.lockToggled) EXPECT_TRUE(s.rows[static_cast<size_t>(c.row)].m_lock) << c.what;
  }
}

TEST(TimeLineGrid, ScrollRangesFollowTheWindowAndTheStory) {
  // Horizontal: 0 .. max(1, length - (W - 200) / 8 + 3).
  EXPECT_EQ(HorizontalScrollRange(500, 1000), (ScrollRange{0, 403}));
  EXPECT_EQ(HorizontalScrollRange(500, 207), (ScrollRange{0, 503}));
  EXPECT_EQ(HorizontalScrollRange(10, 1000), (ScrollRange{0, 1}));
  // Vertical: 0 .. n - (H - 20) / 20 + 1 while that is not negative, else 0 .. 1.
  EXPECT_EQ(VerticalScrollRange(10, 120), (ScrollRange{0, 6}));
  EXPECT_EQ(VerticalScrollRange(5, 120), (ScrollRange{0, 1}));
  EXPECT_EQ(VerticalScrollRange(4, 120), (ScrollRange{0, 1}));
  EXPECT_EQ(VerticalScrollRange(0, 500), (ScrollRange{0, 1}));
}

TEST(TimeLineGrid, ScrollBarsAndWheelStayInsideTheirRanges) {
  panetest::PaneScene s;
  for (int i = 0; i < 20; ++i) s.rows.emplace_back();
  TimeLineGrid grid;
  grid.UpdateScrollRanges(s.scene, s.rows, 1000, 150);  // 24 rows: vertical 0 .. 19
  ASSERT_EQ(grid.HorizontalRange(), (ScrollRange{0, 403}));
  ASSERT_EQ(grid.VerticalRange(), (ScrollRange{0, 19}));

  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::LineForward), 5);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::PageForward), 54);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::PageBack), 5);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::PageBack), 0);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::Thumb, 250), 250);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::Thumb, 9999), 403);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::ToStart), 0);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::ToEnd), 403);

  EXPECT_EQ(grid.ScrollVertical(ScrollAction::LineForward), 1);
  EXPECT_EQ(grid.ScrollVertical(ScrollAction::PageForward), 3);
  EXPECT_EQ(grid.ScrollVertical(ScrollAction::LineBack), 2);

  // The wheel: towards the user (delta <= 0) one row down, away one row up, never past the ends.
  grid.m_firstRow = 0;
  EXPECT_EQ(grid.Wheel(120), 0);
  EXPECT_EQ(grid.Wheel(-120), 1);
  EXPECT_EQ(grid.Wheel(0), 2);
  EXPECT_EQ(grid.Wheel(120), 1);
  grid.m_firstRow = 19;
  EXPECT_EQ(grid.Wheel(-120), 19);
}

TEST(TimeLineGrid, TheLongestStoredTimelineScrollsToItsEndWithoutOverflow) {
  panetest::PaneScene s;
  const std::int32_t longest = std::numeric_limits<std::int32_t>::max();
  s.scene.m_frameCount = longest;
  TimeLineGrid grid;
  // A window narrower than the name column: the range would pass the largest number.
  grid.UpdateScrollRanges(s.scene, s.rows, 150, 150);
  EXPECT_EQ(grid.HorizontalRange(), (ScrollRange{0, longest}));
  EXPECT_EQ(s.scene.m_frameCount, longest);  // the stored length is kept
  grid.UpdateScrollRanges(s.scene, s.rows, 1000, 150);
  const std::int32_t end = longest - 100 + 3;
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::ToEnd), end);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::PageForward), end);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::LineForward), end);
  EXPECT_EQ(grid.ScrollHorizontal(ScrollAction::Thumb, longest), end);
  // Frames right of the view reach past the largest number: they are held at it.
  EXPECT_EQ(grid.FrameAt(200 + 8 * 50), end + 50);
  EXPECT_EQ(grid.FrameAt(999), longest);
}

}  // namespace
