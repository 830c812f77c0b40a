#include "platform/FullWidth.h"

namespace platform {

namespace {

// Half-width katakana U+FF61..U+FF9F to their full-width forms.
constexpr char16_t kKatakana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',  // FF61-FF6F
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ',  // FF70-FF7F
    u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ',  // FF80-FF8F
    u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',  // FF90-FF9F
};
static_assert(sizeof(kKatakana) / sizeof(kKatakana[0]) == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kVoicedMark = 0xFF9E;      // ﾞ
constexpr char16_t kSemiVoicedMark = 0xFF9F;  // ﾟ

// The full-width kana that take a voiced mark: the voiced form is the next code point, except
// ウ whose voiced form is ヴ.
bool TakesVoicedMark(char16_t c) {
  return (c >= u'カ' && c <= u'ト' && (c - u'カ') % 2 == 0 && c != u'ッ') ||
         (c == u'ツ' || c == u'テ' || c == u'ト') ||
         (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0) || c == u'ウ';
}

bool TakesSemiVoicedMark(char16_t c) { return c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0; }

char16_t Voiced(char16_t c) { return c == u'ウ' ? u'ヴ' : static_cast<char16_t>(c + 1); }

// Other half-width forms U+FFE8..U+FFEE and the half-width hangul/signs that the mapping widens.
char16_t OtherHalfWidth(char16_t c) {
  switch (c) {
    case 0xFFE8: return 0x2502;  // │
    case 0xFFE9: return 0x2190;  // ←
    case 0xFFEA: return 0x2191;  // ↑
    case 0xFFEB: return 0x2192;  // →
    case 0xFFEC: return 0x2193;  // ↓
    case 0xFFED: return 0x25A0;  // ■
    case 0xFFEE: return 0x25CB;  // ○
    default: return 0;
  }
}

}  // namespace

std::u16string ToFullWidth(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ') {
      out += u'\u3000';
    } else if (c >= 0x21 && c <= 0x7E) {
      out += static_cast<char16_t>(c - 0x21 + 0xFF01);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      char16_t wide = kKatakana[c - 0xFF61];
      const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
      if (next == kVoicedMark && TakesVoicedMark(wide)) {
        wide = Voiced(wide);
        ++i;
      } else if (next == kSemiVoicedMark && TakesSemiVoicedMark(wide)) {
        wide = static_cast<char16_t>(wide + 2);
        ++i;
      }
      out += wide;
    } else if (char16_t other = OtherHalfWidth(c)) {
      out += other;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace platform
