/*
 * Keeps the grid's scroll position and turns window pixels into frames and rows. The ranges come
 * from the story's size and the window's size. Every scroll action and wheel turn lands inside the
 * current range through Scroll or Clamp, and UpdateScrollRanges clamps the first frame and row
 * again whenever the ranges change. HitTestCell writes the hit frame or row straight into the
 * scene and returns true only when it toggled a lock box.
 */
#include "editor/timeline/TimeLineGrid.h"

#include <algorithm>
#include <limits>

namespace editor::timeline {

namespace {

// Positions are reckoned in 64 bits and clamped back: a range may reach the largest 32-bit frame.
std::int32_t Clamp(std::int64_t value, const ScrollRange& range) {
  // When max is below min, the range collapses to min, so the bounds passed to std::clamp are
  // never reversed.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, range.min, std::max(range.min, range.max)));
}

std::int32_t ToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// line and page are the step sizes for their actions; only Thumb reads position.
std::int32_t Scroll(ScrollAction action, std::int32_t current, std::int32_t position,
                    std::int32_t line, std::int32_t page, const ScrollRange& range) {
  std::int64_t next = current;
  switch (action) {
    case ScrollAction::LineBack:
      next = std::int64_t{current} - line;
      break;
    case ScrollAction::LineForward:
      next = std::int64_t{current} + line;
      break;
    case ScrollAction::PageBack:
      next = std::int64_t{current} - page;
      break;
    case ScrollAction::PageForward:
      next = std::int64_t{current} + page;
      break;
    case ScrollAction::Thumb:
      next = position;
      break;
    case ScrollAction::ToStart:
      next = range.min;
      break;
    case ScrollAction::ToEnd:
      next = range.max;
      break;
  }
  return Clamp(next, range);
}

}  // namespace

ScrollRange HorizontalScrollRange(std::int32_t frameCount, std::int32_t windowWidth) {
  // The frames that fit beside the name column are subtracted, leaving 3 frames of room past the
  // end. The result is reckoned in 64 bits, brought back into 32 bits and never goes below 1.
  const std::int64_t max =
      std::int64_t{frameCount} - (windowWidth - kNameWidth) / kFrameWidth + 3;
  return {0, std::max(1, ToInt32(max))};
}

ScrollRange VerticalScrollRange(std::int32_t rowCount, std::int32_t windowHeight) {
  const std::int32_t spare = rowCount - (windowHeight - kHeaderHeight) / kRowHeight;
  // Example: 10 rows with room for 8 give a range of 0..3; with room for 12, spare is negative and
  // the range is 0..1.
  return spare >= 0 ? ScrollRange{0, spare + 1} : ScrollRange{0, 1};
}

void TimeLineGrid::UpdateScrollRanges(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                                      std::int32_t windowWidth, std::int32_t windowHeight) {
  m_horizontal = HorizontalScrollRange(scene.m_frameCount, windowWidth);
  m_vertical = VerticalScrollRange(static_cast<std::int32_t>(rows.size()), windowHeight);
  m_firstFrame = Clamp(m_firstFrame, m_horizontal);
  m_firstRow = Clamp(m_firstRow, m_vertical);
}

std::int32_t TimeLineGrid::ScrollHorizontal(ScrollAction action, std::int32_t position) {
  m_firstFrame = Scroll(action, m_firstFrame, position, 5, 49, m_horizontal);
  return m_firstFrame;
}

std::int32_t TimeLineGrid::ScrollVertical(ScrollAction action, std::int32_t position) {
  m_firstRow = Scroll(action, m_firstRow, position, 1, 2, m_vertical);
  return m_firstRow;
}

std::int32_t TimeLineGrid::Wheel(std::int32_t delta) {
  // A zero or negative delta moves one row forward and a positive one moves one row back; the size
  // of the delta is ignored.
  m_firstRow = Clamp(std::int64_t{m_firstRow} + (delta <= 0 ? 1 : -1), m_vertical);
  return m_firstRow;
}

std::int32_t TimeLineGrid::FrameAt(std::int32_t x) const {
  // Example: with m_firstFrame at 0, x = kNameWidth gives frame 0, and an x just left of that edge
  // also gives 0, because the division truncates toward zero.
  return ToInt32((std::int64_t{x} + std::int64_t{m_firstFrame} * kFrameWidth - kNameWidth) /
                 kFrameWidth);
}

bool TimeLineGrid::HitTestCell(scene::DOrezErodoz3O& scene, scene::RowList& rows, std::int32_t x,
                               std::int32_t y) const {
  // A click in the header sets only the current frame and leaves the row selection as it is.
  if (y < kHeaderHeight) {
    scene.m_frame = FrameAt(x);
    return false;
  }
  const auto n = static_cast<std::int32_t>(rows.size());
  // A click below the last shown row clears the row selection.
  if (y - kHeaderHeight >= (n - m_firstRow) * kRowHeight) {
    scene.m_selectedRow = -1;
    return false;
  }
  // The row is counted from the top of the story, including the rows scrolled off: with m_firstRow
  // at 3, a y one row below the header gives row 4.
  const std::int32_t row = (m_firstRow * kRowHeight + y - kHeaderHeight) / kRowHeight;
  scene.m_selectedRow = row;
  if (x < kNameWidth) {
    // Only a click between the lock box's edges toggles that row's lock, and only that click
    // returns true; anywhere else in the name column just selects the row.
    if (x >= kLockLeft && x <= kLockRight && row >= 0 && row < n) {
      rows[static_cast<std::size_t>(row)].m_lock = !rows[static_cast<std::size_t>(row)].m_lock;
      return true;
    }
    return false;
  }
  scene.m_frame = FrameAt(x);
  return false;
}

}  // namespace editor::timeline
