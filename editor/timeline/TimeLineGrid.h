#pragma once
// The timeline grid's geometry and the control's own state: which frame and row the top-left
// cell shows, the scroll ranges, the block selection, and the hit test that turns a point of the
// control's client area into the current frame and the selected row.
//
// Geometry in pixels of the client area: a name column 200 wide, a header line 20 high, frame
// columns 8 wide and row lines 20 high. Frame f starts at x = 200 + (f - h) * 8 and row r at
// y = 20 + (r - v) * 20, h and v being the first visible frame and row.
#include <cstdint>

#include "editor/BlockSelection.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor::timeline {

inline constexpr std::int32_t kNameWidth = 200;
inline constexpr std::int32_t kHeaderHeight = 20;
inline constexpr std::int32_t kFrameWidth = 8;
inline constexpr std::int32_t kRowHeight = 20;
// The lock box spans these x values of the name column (both included).
inline constexpr std::int32_t kLockLeft = 180;
inline constexpr std::int32_t kLockRight = 192;
// No more rows than this are drawn.
inline constexpr std::int32_t kMaxDrawnRows = 200;
// The timeline length the pane sets when it is created.
inline constexpr std::int32_t kPaneFrameCount = 500;

struct ScrollRange {
  std::int32_t min = 0;
  std::int32_t max = 1;
  bool operator==(const ScrollRange&) const = default;
};

// What a scroll bar asks for.
enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, Thumb, ToStart, ToEnd };

class TimeLineGrid {
 public:
  // First visible frame (h) and first visible row (v).
  std::int32_t m_firstFrame = 0;
  std::int32_t m_firstRow = 0;
  editor::BlockSelection m_selection;

  // Recomputes both scroll ranges from the control's window size (scroll bars included) and the
  // scene's timeline length and row count. Positions outside a new range are pulled into it.
  void UpdateScrollRanges(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                          std::int32_t windowWidth, std::int32_t windowHeight);
  const ScrollRange& HorizontalRange() const { return m_horizontal; }
  const ScrollRange& VerticalRange() const { return m_vertical; }

  // A scroll bar action; position is the thumb's position for Thumb. Returns the new first
  // visible frame (row), clamped to the range. Lines move 5 frames or 1 row, pages 49 frames or
  // 2 rows.
  std::int32_t ScrollHorizontal(ScrollAction action, std::int32_t position = 0);
  std::int32_t ScrollVertical(ScrollAction action, std::int32_t position = 0);
  // The wheel: one row down for a delta of 0 or less (towards the user), one row up otherwise.
  std::int32_t Wheel(std::int32_t delta);

  // The hit test of the control: a point on the header moves only the current frame; a point
  // below the last row selects no row; a point in the name column selects the row and, on the
  // lock box, toggles the row's lock; any other point selects the row and the frame. True when a
  // lock was toggled.
  bool HitTestCell(scene::DOrezErodoz3O& scene, scene::RowList& rows, std::int32_t x,
                   std::int32_t y) const;

  // The frame under client x (may be negative left of the frame columns).
  std::int32_t FrameAt(std::int32_t x) const;

 private:
  ScrollRange m_horizontal;
  ScrollRange m_vertical;
};

// Both scroll ranges, as UpdateScrollRanges computes them.
ScrollRange HorizontalScrollRange(std::int32_t frameCount, std::int32_t windowWidth);
ScrollRange VerticalScrollRange(std::int32_t rowCount, std::int32_t windowHeight);

}  // namespace editor::timeline
