#include "editor/timeline/TimeLineGrid.h"

#include <algorithm>

namespace editor::timeline {

namespace {

std::int32_t Clamp(std::int32_t value, const ScrollRange& range) {
  return std::clamp(value, range.min, std::max(range.min, range.max));
}

std::int32_t Scroll(ScrollAction action, std::int32_t current, std::int32_t position,
                    std::int32_t line, std::int32_t page, const ScrollRange& range) {
  std::int32_t next = current;
  switch (action) {
    case ScrollAction::LineBack:
      next = current - line;
      break;
    case ScrollAction::LineForward:
      next = current + line;
      break;
    case ScrollAction::PageBack:
      next = current - page;
      break;
    case ScrollAction::PageForward:
      next = current + page;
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
  const std::int32_t max = frameCount - (windowWidth - kNameWidth) / kFrameWidth + 3;
  return {0, std::max(1, max)};
}

ScrollRange VerticalScrollRange(std::int32_t rowCount, std::int32_t windowHeight) {
  const std::int32_t spare = rowCount - (windowHeight - kHeaderHeight) / kRowHeight;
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
  m_firstRow = Clamp(m_firstRow + (delta <= 0 ? 1 : -1), m_vertical);
  return m_firstRow;
}

std::int32_t TimeLineGrid::FrameAt(std::int32_t x) const {
  return (x + m_firstFrame * kFrameWidth - kNameWidth) / kFrameWidth;
}

void TimeLineGrid::HitTestCell(scene::DOrezErodoz3O& scene, scene::RowList& rows, std::int32_t x,
                               std::int32_t y) const {
  if (y < kHeaderHeight) {
    scene.m_frame = FrameAt(x);
    return;
  }
  const auto n = static_cast<std::int32_t>(rows.size());
  if (y - kHeaderHeight >= (n - m_firstRow) * kRowHeight) {
    scene.m_selectedRow = -1;
    return;
  }
  const std::int32_t row = (m_firstRow * kRowHeight + y - kHeaderHeight) / kRowHeight;
  scene.m_selectedRow = row;
  if (x < kNameWidth) {
    if (x >= kLockLeft && x <= kLockRight && row >= 0 && row < n) {
      rows[static_cast<std::size_t>(row)].m_lock = !rows[static_cast<std::size_t>(row)].m_lock;
    }
    return;
  }
  scene.m_frame = FrameAt(x);
}

}  // namespace editor::timeline
