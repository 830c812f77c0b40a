#pragma once
// What the timeline grid paints, as a list of drawing steps a test can read and the Qt control
// replays onto an off-screen image.
//
// Rectangles follow the usual raster rule: (left, top) is inside, (right, bottom) is outside. A
// Box is filled inside and outlined on its outermost pixels; a Frame is only the outline. Lines
// are one pixel wide and end before (x1, y1).
#include <cstdint>
#include <string>
#include <vector>

#include "editor/timeline/TimeLineGrid.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor::timeline {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGridLine{220, 220, 220};
inline constexpr Rgb kFifthColumn{245, 245, 245};
inline constexpr Rgb kNumberColor{100, 100, 100};
inline constexpr Rgb kKeyFill{200, 200, 200};
inline constexpr Rgb kBlockOutline{0, 255, 0};
inline constexpr Rgb kFrameLine{255, 0, 0};

// The two colours the desktop decides.
struct SystemColors {
  Rgb highlight{0, 120, 215};
  Rgb buttonFace{240, 240, 240};
};

struct PaintStep {
  enum class Kind { Fill, Box, Frame, Line, Text };
  Kind kind = Kind::Fill;
  // Fill, Box, Frame: the rectangle; Line: from (left, top) to (right, bottom); Text: the
  // top-left corner in (left, top).
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  Rgb color;    // fill, line or text colour
  Rgb outline;  // Box only
  std::u16string text;
};

using PaintPlan = std::vector<PaintStep>;

// The whole grid for a client area of clientWidth x clientHeight, in painting order: background,
// name column, fifth columns, grid lines, selected name cell, frame numbers, row names and lock
// boxes, name column border, keys, current cell, block outline, current-frame line, and the
// current frame's caption "%dフレーム".
PaintPlan PlanGridPaint(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        const TimeLineGrid& grid, std::int32_t clientWidth,
                        std::int32_t clientHeight, const SystemColors& colors);

}  // namespace editor::timeline
