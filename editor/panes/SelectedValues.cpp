/*
 * Reads and writes the three values of the selected row's cell at the current frame that the
 * transform mode picks. It also converts between those floats and the coordinate pane's text.
 * HasCell is the shared guard: SelectedValues and SetSelectedValues act only when the selected row
 * index lies inside rows and that row has a cell at scene.m_frame. TakeTypedValue chains the rest:
 * it reads the current triple, replaces one component with ParseLeadingNumber's result and writes
 * the triple back.
 */
#include "editor/panes/SelectedValues.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "editor/panes/DecimalText.h"

namespace editor::panes {

namespace {

bool HasCell(const scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  // A negative m_selectedRow fails the first test before the cast, so it never wraps to a huge
  // size_t index.
  const std::int32_t row = scene.m_selectedRow;
  return row >= 0 && static_cast<std::size_t>(row) < rows.size() &&
         rows[static_cast<std::size_t>(row)].Cell(scene.m_frame) != nullptr;
}

}  // namespace

std::optional<scene::Float3> SelectedValues(const scene::DOrezErodoz3O& scene,
                                            const scene::RowList& rows) {
  if (!HasCell(scene, rows)) return std::nullopt;
  const auto& motion =
      rows[static_cast<std::size_t>(scene.m_selectedRow)].Cell(scene.m_frame)->m_motion;
  // Modes other than 0, 1 and 2 read as no values.
  switch (scene.m_transformMode) {
    case 0:
      return motion.m_position;
    case 1:
      return motion.m_rotation;
    case 2:
      return motion.m_scale;
    default:
      return std::nullopt;
  }
}

void SetSelectedValues(scene::DOrezErodoz3O& scene, scene::RowList& rows, float x, float y,
                       float z) {
  if (!HasCell(scene, rows)) return;
  // Indexed directly, with no further check, only after HasCell found a cell at this row and
  // frame.
  auto& motion = rows[static_cast<std::size_t>(scene.m_selectedRow)]
                     .m_cells[static_cast<std::size_t>(scene.m_frame)]
                     .m_motion;
  const scene::Float3 values{x, y, z};
  // Modes other than 0, 1 and 2 write nothing.
  switch (scene.m_transformMode) {
    case 0:
      motion.m_position = values;
      break;
    case 1:
      motion.m_rotation = values;
      break;
    case 2:
      motion.m_scale = values;
      break;
    default:
      break;
  }
}

std::u16string FormatValue(float value) {
  // to_chars, unlike printf, ignores the locale the toolkit may have set.
  char text[64];
  // Fixed notation with six decimals: 1.5f gives "1.500000". The widest float, about 3.4e38, has
  // 39 integer digits, so sign, point and decimals make 47 characters, inside the buffer.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 6)
                       .ptr;
  return std::u16string(text, end);
}

float ParseLeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  // Skips the six C white-space characters, more than the dialogs' Trimmed. Nothing after the
  // number is checked, so "12abc" gives 12 and "abc" gives 0.
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' ||
                             text[i] == u'\n' || text[i] == u'\v' || text[i] == u'\f')) {
    ++i;
  }
  const LeadingDecimal number = ScanDecimal(text.substr(i));
  if (number.length == 0) return 0.0f;
  // Beyond the float range (a double's included) the largest float of the sign stands in.
  if (!(std::fabs(number.value) <= FLT_MAX)) return number.value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(number.value);
}

void TakeTypedValue(scene::DOrezErodoz3O& scene, scene::RowList& rows, int axis,
                    std::u16string_view text) {
  // Axis values outside 0 to 2 change nothing.
  if (axis < 0 || axis > 2) return;
  // With no cell the other components start at 0, but SetSelectedValues then writes nothing, so
  // only an existing cell is ever changed.
  scene::Float3 values = SelectedValues(scene, rows).value_or(scene::Float3{});
  const float typed = ParseLeadingNumber(text);
  if (axis == 0) values.x = typed;
  if (axis == 1) values.y = typed;
  if (axis == 2) values.z = typed;
  SetSelectedValues(scene, rows, values.x, values.y, values.z);
}

}  // namespace editor::panes
