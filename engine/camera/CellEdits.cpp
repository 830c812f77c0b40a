/*
 * Edits one timeline cell's motion in place; both edits do nothing for a frame outside the row's
 * cells.
 */
#include "engine/camera/CellEdits.h"

#include <cmath>

#include "engine/math/Matrix.h"

namespace engine {

namespace {

scene::CTimeLineData* CellAt(scene::CTimeLine& row, std::int32_t frame) {
  if (frame < 0 || static_cast<std::size_t>(frame) >= row.m_cells.size()) return nullptr;
  return &row.m_cells[static_cast<std::size_t>(frame)];
}

}  // namespace

void ScaleCell(scene::CTimeLine& row, std::int32_t frame, float dx, float dy, float dz) {
  auto* cell = CellAt(row, frame);
  if (cell == nullptr) return;
  auto& s = cell->m_motion.m_scale;
  s.x += dx;
  s.y += dy;
  s.z += dz;
  for (float* v : {&s.x, &s.y, &s.z}) {
    // Keeps every scale component positive: 0.5 plus -0.7 gives -0.2, which is stored as 0.001.
    if (*v <= 0.0f) *v = 0.001f;
  }
}

void WalkCell(scene::CTimeLine& row, std::int32_t frame, float angle, float distance) {
  auto* cell = CellAt(row, frame);
  if (cell == nullptr) return;
  auto& p = cell->m_motion.m_position;
  // The heading adds the cell's own y rotation, so angle is relative to where the cell faces:
  // angle 0 with rotation 90 moves x by -distance and z by about 0.
  const double heading = ToRadians(angle + cell->m_motion.m_rotation.y);
  p.x = static_cast<float>(p.x - std::sin(heading) * distance);
  p.z = static_cast<float>(p.z + std::cos(heading) * distance);
}

}  // namespace engine
