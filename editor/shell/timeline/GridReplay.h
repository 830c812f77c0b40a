#pragma once
// Paints the timeline grid's plan with a painter (the grid window's off-screen image).
#include <QPainter>

#include "editor/timeline/GridPaint.h"

namespace editor::shell {

// Right and bottom edges are outside, as the plan has them; the painter's font writes the texts.
void ReplayGridPaint(QPainter& painter, const timeline::PaintPlan& plan);

}  // namespace editor::shell
