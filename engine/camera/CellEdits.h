#pragma once
// The two cell edits of the camera controls.
#include <cstdint>

#include "scene/CTimeLine.h"

namespace engine {

// CTimeLine::ScaleCell: adds to the cell's scale at frame (when the frame has a cell); each
// component that becomes 0 or less is set to 0.001.
void ScaleCell(scene::CTimeLine& row, std::int32_t frame, float dx, float dy, float dz);

// CTimeLine::WalkCell: moves the cell's position `distance` along the heading angle + the cell's
// rotation y (degrees): x -= sin(heading) * distance, z += cos(heading) * distance.
void WalkCell(scene::CTimeLine& row, std::int32_t frame, float angle, float distance);

}  // namespace engine
