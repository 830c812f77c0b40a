/*
 * Turns each step of a paint plan into painter calls, in plan order, so later steps cover earlier
 * ones. Every shape is drawn as fillRect strips of whole pixels, with no pen, so edges fall
 * exactly where the plan's raster rule puts them; only text uses the pen.
 */
#include "editor/shell/timeline/GridReplay.h"

#include <QFontMetrics>

#include "editor/shell/panes/PaneText.h"

namespace editor::shell {

namespace {
QColor ToQColor(timeline::Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }
}  // namespace

void ReplayGridPaint(QPainter& painter, const timeline::PaintPlan& plan) {
  using Kind = timeline::PaintStep::Kind;
  // A text step gives its top-left corner but drawText expects a baseline, so the font's ascent is
  // added to top.
  const int ascent = QFontMetrics(painter.font()).ascent();
  for (const auto& step : plan) {
    // Right and bottom lie outside the rectangle, so width is right - left: left 10 and right 19
    // cover 9 pixels.
    const QRect rect(step.left, step.top, step.right - step.left, step.bottom - step.top);
    switch (step.kind) {
      case Kind::Fill:
        painter.fillRect(rect, ToQColor(step.color));
        break;
      case Kind::Box:
        // The outline colour over the whole box, then the fill inside it.
        painter.fillRect(rect, ToQColor(step.outline));
        painter.fillRect(rect.adjusted(1, 1, -1, -1), ToQColor(step.color));
        break;
      // QRect's right() and bottom() are left + width - 1 and top + height - 1, so the four
      // one-pixel strips fall on the outermost pixels inside the plan's rectangle.
      case Kind::Frame: {
        const QColor edge = ToQColor(step.color);
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), edge);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), edge);
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), edge);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), edge);
        break;
      }
      case Kind::Line:
        // Only straight lines are planned; one pixel wide, the end point left out.
        if (step.left == step.right) {
          painter.fillRect(QRect(step.left, step.top, 1, step.bottom - step.top),
                           ToQColor(step.color));
        } else {
          painter.fillRect(QRect(step.left, step.top, step.right - step.left, 1),
                           ToQColor(step.color));
        }
        break;
      case Kind::Text:
        painter.setPen(ToQColor(step.color));
        painter.drawText(QPoint(step.left, step.top + ascent), ToQString(step.text));
        break;
    }
  }
}

}  // namespace editor::shell
