#pragma once
// The decimal number at the start of a typed text, as the coordinate pane and the dialogs read
// it: an optional sign, digits with an optional point and fraction (at least one digit in all),
// and an exponent ("e" or "E", an optional sign, digits) taken only when it is whole. Nothing
// else reads as a number: no "inf", "nan", hexadecimal or full-width digits, whatever the locale.
#include <cstddef>
#include <string_view>

namespace editor::panes {

struct LeadingDecimal {
  // Characters the number takes from the start of the text; 0 when it does not start with one.
  std::size_t length = 0;
  // The number as a double: 0 for one too small for a double, an infinity of its sign for one too
  // large (both then outOfRange).
  double value = 0;
  bool outOfRange = false;
};

LeadingDecimal ScanDecimal(std::u16string_view text);

}  // namespace editor::panes
