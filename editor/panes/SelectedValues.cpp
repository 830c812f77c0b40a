#include "editor/panes/SelectedValues.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace editor::panes {

namespace {

bool HasCell(const scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  const std::int32_t row = scene.m_selectedRow;
  return row >= 0 && static_cast<std::size_t>(row) < rows.size() &&
         rows[static_cast<std::size_t>(row)].Cell(scene.m_frame) != nullptr;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<scene::Float3> SelectedValues(const scene::DOrezErodoz3O& scene,
                                            const scene::RowList& rows) {
  if (!HasCell(scene, rows)) return std::nullopt;
  const auto& motion =
      rows[static_cast<std::size_t>(scene.m_selectedRow)].Cell(scene.m_frame)->m_motion;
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
  auto& motion = rows[static_cast<std::size_t>(scene.m_selectedRow)]
                     .m_cells[static_cast<std::size_t>(scene.m_frame)]
                     .m_motion;
  const scene::Float3 values{x, y, z};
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
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 6)
                       .ptr;
  return std::u16string(text, end);
}

float ParseLeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' ||
                             text[i] == u'\n' || text[i] == u'\v' || text[i] == u'\f')) {
    ++i;
  }
  // Only the characters of a plain decimal number are copied (no "inf", "nan" or hexadecimal).
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    number += static_cast<char>(text[i++]);
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) {
    number += static_cast<char>(text[i++]);
    digits = true;
  }
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      number += static_cast<char>(text[i++]);
      digits = true;
    }
  }
  if (!digits) return 0.0f;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
      exponent += static_cast<char>(text[j++]);
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) exponent += static_cast<char>(text[j++]);
      number += exponent;
    }
  }
  const char* first = number.c_str();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  const auto [ptr, error] = std::from_chars(first, number.c_str() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (number.find("e-") != std::string::npos) return 0.0f;
    return number[0] == '-' ? -FLT_MAX : FLT_MAX;
  }
  if (!(std::fabs(value) <= FLT_MAX)) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

void TakeTypedValue(scene::DOrezErodoz3O& scene, scene::RowList& rows, int axis,
                    std::u16string_view text) {
  if (axis < 0 || axis > 2) return;
  scene::Float3 values = SelectedValues(scene, rows).value_or(scene::Float3{});
  const float typed = ParseLeadingNumber(text);
  if (axis == 0) values.x = typed;
  if (axis == 1) values.y = typed;
  if (axis == 2) values.z = typed;
  SetSelectedValues(scene, rows, values.x, values.y, values.z);
}

}  // namespace editor::panes
