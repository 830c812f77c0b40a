#include <gtest/gtest.h>

#include "platform/FullWidth.h"

TEST(FullWidth, MapsAsciiSpacesAndHalfWidthKana) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"abc XYZ 019", u"ａｂｃ\u3000ＸＹＺ\u3000０１９"},
      {u"!~\\", u"！～＼"},
      {u"ｶﾞｷﾞﾊﾟﾎﾟｳﾞ", u"ガギパポヴ"},
      {u"ｱｲｳｴｵﾝｰ", u"アイウエオンー"},
      {u"ｱﾞ", u"ア゛"},  // no voiced form: the mark stays a separate full-width mark
      {u"｡｢｣､･", u"。「」、・"},
      {u"日本語ひらがな", u"日本語ひらがな"},
      {u"ﾞ", u"゛"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ToFullWidth(c.in), c.out);
}
