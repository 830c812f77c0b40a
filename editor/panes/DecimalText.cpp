/*
 * Reads the longest decimal number at the start of a UTF-16 text, in the form sign, digits,
 * optional point and digits, then optional exponent. It returns the value and how many characters
 * were consumed, and flags values outside double's range.
 */
#include "editor/panes/DecimalText.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace editor::panes {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

LeadingDecimal ScanDecimal(std::u16string_view text) {
  // Only the characters of the number are copied, as ASCII, for from_chars (which takes no plus
  // sign and, unlike strtod, ignores the locale).
  std::string number;
  std::size_t i = 0;
  bool negative = false;
  // A plus sign is consumed but not copied, because from_chars rejects it.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (negative) number += '-';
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
  // Texts such as "." or "-" have no digits and give the default LeadingDecimal.
  if (!digits) return {};
  bool tinyExponent = false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t j = i + 1;
    const bool exponentNegative = j < text.size() && text[j] == u'-';
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    // The exponent is taken only when a digit follows it. For "2e+", length stays 1 and the value
    // is 2.
    if (j < text.size() && IsDigit(text[j])) {
      number += exponentNegative ? "e-" : "e";
      while (j < text.size() && IsDigit(text[j])) number += static_cast<char>(text[j++]);
      tinyExponent = exponentNegative;
      i = j;
    }
  }
  LeadingDecimal scanned;
  scanned.length = i;
  const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(),
                                            scanned.value);
  // from_chars leaves the value unset when out of range, so it is replaced here: "1e-999" gives 0
  // and "-1e999" gives minus infinity.
  if (error == std::errc::result_out_of_range) {
    scanned.outOfRange = true;
    const double huge = std::numeric_limits<double>::infinity();
    scanned.value = tinyExponent ? 0.0 : negative ? -huge : huge;
  }
  return scanned;
}

}  // namespace editor::panes
