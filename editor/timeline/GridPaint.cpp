#include "editor/timeline/GridPaint.h"

#include <algorithm>
#include <string>

namespace editor::timeline {

namespace {

std::u16string Decimal(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

class Painter {
 public:
  explicit Painter(PaintPlan& plan) : m_plan(plan) {}
  void Fill(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Rgb color) {
    m_plan.push_back({PaintStep::Kind::Fill, l, t, r, b, color, {}, {}});
  }
  void Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Rgb fill, Rgb outline) {
    m_plan.push_back({PaintStep::Kind::Box, l, t, r, b, fill, outline, {}});
  }
  void Frame(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Rgb color) {
    m_plan.push_back({PaintStep::Kind::Frame, l, t, r, b, color, {}, {}});
  }
  void Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb color) {
    m_plan.push_back({PaintStep::Kind::Line, x0, y0, x1, y1, color, {}, {}});
  }
  void Text(std::int32_t x, std::int32_t y, std::u16string text, Rgb color) {
    m_plan.push_back({PaintStep::Kind::Text, x, y, x, y, color, {}, std::move(text)});
  }

 private:
  PaintPlan& m_plan;
};

}  // namespace

PaintPlan PlanGridPaint(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        const TimeLineGrid& grid, std::int32_t clientWidth,
                        std::int32_t clientHeight, const SystemColors& colors) {
  PaintPlan plan;
  Painter paint(plan);
  const auto n = static_cast<std::int32_t>(rows.size());
  const std::int32_t h = grid.m_firstFrame;
  const std::int32_t v = grid.m_firstRow;
  const std::int32_t cw = clientWidth;
  const std::int32_t ch = clientHeight;
  const std::int32_t bottom = std::min(ch, (n - v) * kRowHeight + kHeaderHeight);
  const std::int32_t visibleFrames = (cw - kNameWidth) / kFrameWidth;
  // Frame numbers near the ends of the 32-bit range are reckoned in 64 bits: a stored timeline
  // may be as long as the stored number allows, and only the visible frames are walked.
  const std::int64_t lastFrame = std::int64_t{h} + visibleFrames;
  const std::int64_t lastShown = std::min<std::int64_t>(lastFrame, scene.m_frameCount);
  const std::int32_t selected = scene.m_selectedRow;
  const std::int32_t current = scene.m_frame;
  // Client x of frame f's left edge, held a little outside the client area when f is far off, so
  // that an outline reaching beyond the view keeps its visible edges.
  auto frameX = [&](std::int64_t f) {
    const std::int64_t x = kNameWidth + (f - h) * kFrameWidth;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(x, -2 * kFrameWidth, std::int64_t{cw} + 2 * kFrameWidth));
  };
  auto rowY = [&](std::int32_t r) { return kHeaderHeight + (r - v) * kRowHeight; };
  // The first multiple of step at or after the first visible frame (never before frame 0).
  auto firstMultiple = [&](std::int64_t step) {
    const std::int64_t from = std::max<std::int64_t>(h, 0);
    return (from + step - 1) / step * step;
  };

  // 1, 2: background and name column.
  paint.Fill(0, 0, cw, ch, kWhite);
  paint.Fill(1, 1, kNameWidth, bottom, colors.buttonFace);

  // 3: every fifth frame column.
  if (n > 0) {
    for (std::int64_t f = firstMultiple(5); f <= lastShown; f += 5) {
      paint.Fill(frameX(f) + 1, kHeaderHeight, frameX(f) + 8, bottom, kFifthColumn);
    }
  }

  // 4: grid lines.
  if (n > 0) {
    for (std::int32_t i = 1; i <= visibleFrames; ++i) {
      const std::int32_t x = kNameWidth + kFrameWidth * i;
      paint.Line(x, kHeaderHeight, x, bottom, kGridLine);
    }
    for (std::int32_t i = v;
         i <= v + (ch - kHeaderHeight) / kRowHeight && i <= n && i <= kMaxDrawnRows; ++i) {
      const std::int32_t y = std::min(ch, rowY(i));
      paint.Line(0, y, cw, y, kGridLine);
    }
  }

  // 5: the selected row's name cell.
  if (selected - v >= 0) {
    paint.Fill(1, rowY(selected) + 1, kNameWidth, rowY(selected) + 20, colors.highlight);
  }

  // 6: frame numbers every ten frames.
  for (std::int64_t f = firstMultiple(10); f <= lastShown; f += 10) {
    paint.Text(frameX(f), 1, Decimal(f), kNumberColor);
  }

  // 7: row names and lock boxes.
  const std::int32_t drawn = std::min(n, kMaxDrawnRows);
  for (std::int32_t r = v; r < drawn && rowY(r) < ch; ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    paint.Text(1, rowY(r) + 1, row.m_name, r == selected ? kWhite : kBlack);
    paint.Box(kLockLeft, rowY(r) + 4, kLockRight, rowY(r) + 16, row.m_lock ? kKeyFill : kWhite,
              kBlack);
  }

  // 8: the name column's border.
  paint.Line(kNameWidth, 0, kNameWidth, ch, kNumberColor);

  // 9: keys.
  for (std::int32_t r = v; r < drawn && rowY(r) < ch; ++r) {
    const auto& cells = rows[static_cast<std::size_t>(r)].m_cells;
    const auto count = static_cast<std::int64_t>(cells.size());
    for (std::int64_t f = std::max(h, 0); f < count && f <= lastFrame; ++f) {
      if (cells[static_cast<std::size_t>(f)].m_kind != scene::kKeyCell) continue;
      paint.Box(frameX(f), rowY(r), frameX(f) + 9, rowY(r) + 21, kKeyFill, kBlack);
    }
  }

  // 10: the current cell.
  if (current >= h && current <= lastFrame && selected >= v) {
    paint.Fill(frameX(current) + 1, rowY(selected) + 1, frameX(current) + 8, rowY(selected) + 20,
               colors.highlight);
  }

  // 11: the block selection.
  const auto& block = grid.m_selection;
  if (block.endFrame >= h && block.startFrame <= lastFrame && block.endRow >= v) {
    paint.Frame(frameX(block.startFrame), rowY(block.startRow), frameX(block.endFrame) + 9,
                rowY(block.endRow) + 21, kBlockOutline);
  }

  // 12: the current-frame line through the middle of its column.
  if (current >= 0 && current >= h && current <= lastFrame && frameX(current) + 4 >= kNameWidth) {
    const std::int32_t x = frameX(current) + 4;
    paint.Line(x, 0, x, ch, kFrameLine);
  }

  // 13: the caption.
  paint.Text(1, 1, Decimal(current) + u"フレーム", kBlack);
  return plan;
}

}  // namespace editor::timeline
