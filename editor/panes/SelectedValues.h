#pragma once
// The coordinate pane without a window: the three values of the selected cell that the transform
// mode edits (position, rotation in degrees or scale), how they are shown and how typed text
// becomes a value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"
#include "scene/Types.h"

namespace editor::panes {

// The selected values: of the selected row's cell at the current frame, by transform mode (0
// position, 1 rotation, 2 scale). nullopt when no row is selected or the frame has no cell.
std::optional<scene::Float3> SelectedValues(const scene::DOrezErodoz3O& scene,
                                            const scene::RowList& rows);

// Writes x, y, z into the selected values when the selected row is valid and the current frame
// has a cell in it (of any kind); otherwise nothing. No range check: a scale of 0 is stored.
void SetSelectedValues(scene::DOrezErodoz3O& scene, scene::RowList& rows, float x, float y,
                       float z);

// A value as the edit boxes show it: six decimals ("%f").
std::u16string FormatValue(float value);

// The leading decimal number of a typed text (after leading white space; sign, digits, point and
// exponent), 0 when the text does not start with one. Values beyond the float range become the
// largest float of their sign.
float ParseLeadingNumber(std::u16string_view text);

// What the pane does when the focus leaves edit box axis (0 x, 1 y, 2 z): the typed value
// replaces that component, the other two come from the current selected values (0 when none).
void TakeTypedValue(scene::DOrezErodoz3O& scene, scene::RowList& rows, int axis,
                    std::u16string_view text);

}  // namespace editor::panes
