#include "editor/timeline/GridPaint.h"

#include <algorithm>
#include <string>

namespace editor::timeline {

namespace {

std::u16string Decimal(std::int32_t value) {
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
  const std::int32_t lastFrame = h + visibleFrames;
  const std::int32_t frameCount = scene.m_frameCount;
  const std::int32_t selected = scene.m_selectedRow;
  const std::int32_t current = scene.m_frame;
  auto frameX = [&](std::int32_t f) { return kNameWidth + (f - h) * kFrameWidth; };
  auto rowY = [&](std::int32_t r) { return kHeaderHeight + (r - v) * kRowHeight; };

  // 1, 2: background and name column.
  paint.Fill(0, 0, cw, ch, kWhite);
  paint.Fill(1, 1, kNameWidth, bottom, colors.buttonFace);

  // 3: every fifth frame column.
  if (n > 0) {
    for (std::int32_t f = 0; f <= frameCount; f += 5) {
      if (f < h || f > lastFrame) continue;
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
  for (std::int32_t f = 0; f <= frameCount; f += 10) {
    if (f < h || f > lastFrame) continue;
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
    const auto count = static_cast<std::int32_t>(cells.size());
    for (std::int32_t f = std::max(h, 0); f < count && f <= lastFrame; ++f) {
      if (cells[static_cast<std::size_t>(f)].m_kind != scene::kKeyCell) continue;
      paint.Box(frameX(f), rowY(r), frameX(f) + 9, rowY(r) + 21, kKeyFill, kBlack);
    }
  }

  // 10: the current cell.
  if (current >= h && selected >= v) {
    paint.Fill(frameX(current) + 1, rowY(selected) + 1, frameX(current) + 8, rowY(selected) + 20,
               colors.highlight);
  }

  // 11: the block selection.
  const auto& block = grid.m_selection;
  if (block.endFrame >= h && block.endRow >= v) {
    paint.Frame(frameX(block.startFrame), rowY(block.startRow), frameX(block.endFrame) + 9,
                rowY(block.endRow) + 21, kBlockOutline);
  }

  // 12: the current-frame line through the middle of its column.
  if (current >= 0 && frameX(current) + 4 >= kNameWidth) {
    const std::int32_t x = frameX(current) + 4;
    paint.Line(x, 0, x, ch, kFrameLine);
  }

  // 13: the caption.
  paint.Text(1, 1, Decimal(current) + u"フレーム", kBlack);
  return plan;
}

}  // namespace editor::timeline
