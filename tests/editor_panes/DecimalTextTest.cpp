// The decimal number at the start of a typed text: how much of the text it takes and its value,
// which the coordinate pane (a leading number) and the dialogs (a whole text) both read.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "editor/panes/DecimalText.h"
#include "platform/Encoding.h"

namespace {

using editor::panes::ScanDecimal;

TEST(DecimalText, TakesTheLeadingNumberOnly) {
  constexpr double kHuge = std::numeric_limits<double>::infinity();
  const struct {
    std::u16string text;
    std::size_t length;
    double value;
    bool outOfRange;
  } cases[] = {
      {u"", 0, 0, false},          {u"abc", 0, 0, false},         {u" 1", 0, 0, false},
      {u"+", 0, 0, false},         {u"-.", 0, 0, false},          {u"12", 2, 12, false},
      {u"+4.25x", 5, 4.25, false}, {u"-.5", 3, -0.5, false},      {u"7.", 2, 7, false},
      {u"1,5", 1, 1, false},       {u"1e3x", 3, 1000, false},     {u"1E+2", 4, 100, false},
      {u"2e", 1, 2, false},        {u"2e-", 1, 2, false},         {u"2ex", 1, 2, false},
      {u"inf", 0, 0, false},       {u"nan", 0, 0, false},         {u"0x10", 1, 0, false},
      {u"１２", 0, 0, false},       {u"1e999", 5, kHuge, true},    {u"-1e999", 6, -kHuge, true},
      {u"1e-999", 6, 0, true},     {u"-1e-999", 7, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    const auto scanned = ScanDecimal(c.text);
    EXPECT_EQ(scanned.length, c.length);
    EXPECT_EQ(scanned.value, c.value);
    EXPECT_EQ(scanned.outOfRange, c.outOfRange);
  }
}

}  // namespace
