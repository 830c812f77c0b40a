#pragma once
// The row list beside the scene object (row i drives model i) and the operations that evaluate
// the current frame over both.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/CTimeLine.h"
#include "scene/DOrezErodoz3O.h"

namespace scene {

using RowList = std::vector<CTimeLine>;

// Appends a row named name, keyed at frame 0 with default values; the current frame becomes 0.
void AppendRow(DOrezErodoz3O& scene, RowList& rows, const std::u16string& name);

// Removes row index together with its model and model file; later rows move up. Materials stay.
void RemoveRow(DOrezErodoz3O& scene, RowList& rows, std::int32_t index);

// Each model with a row is visible exactly when its row is keyed at the current frame.
void UpdateVisibility(DOrezErodoz3O& scene, const RowList& rows);

// Each model with a row starts the animation its cell at the current frame names, from frame 0.
void ApplyFrameAnimations(DOrezErodoz3O& scene, const RowList& rows);

}  // namespace scene
