#include "import/PlainLines.h"

#include <array>

#include "import/Numbers.h"
#include "import/StringSeparator.h"

namespace importer {

namespace {

// The tokenizer's byte classes, with the bytes from 128 up apart: a line holding one is decoded
// before it is split, which these readers leave to the general way.
constexpr std::uint8_t kHigh = 5;

constexpr std::array<std::uint8_t, 256> MakeKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t c = 0; c < 128; ++c) kinds[c] = kCharClasses[c];
  for (std::size_t c = 128; c < 256; ++c) kinds[c] = kHigh;
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kKinds = MakeKinds();

// Longer number tokens are declined; far below the tokenizer's cut of a token.
constexpr std::ptrdiff_t kMaxNumberChars = 64;
static_assert(kMaxNumberChars < static_cast<std::ptrdiff_t>(StringSeparator::kMaxTokenChars));

// Walks a line token by token as the tokenizer splits it. Every byte it passes over is one it
// has classified, so that a line with a byte from 128 up before its end is declined.
class Cursor {
 public:
  explicit Cursor(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // The class of the first byte of the next token (after blanks); kEnd at the line's end.
  std::uint8_t Next() {
    while (p_ != end_ && Kind(*p_) == kSpace) ++p_;
    return p_ == end_ ? std::uint8_t{kEnd} : Kind(*p_);
  }

  // Takes the next token when it is the one-character token c.
  bool Single(char c) {
    if (Next() != kSingle || *p_ != c) return false;
    ++p_;
    return true;
  }

  // Takes the next token when it is [-]digits (up to 18 digits): exactly what ParseLong reads
  // from such a token.
  bool Int(std::int64_t& value) {
    if (Next() != kOther) return false;
    const char* q = p_;
    const bool negative = *q == '-';
    if (negative) ++q;
    const char* digits = q;
    std::int64_t v = 0;
    while (q != end_ && q - digits < 18 && *q >= '0' && *q <= '9') {
      v = v * 10 + (*q - '0');
      ++q;
    }
    if (q == digits || !EndsToken(q)) return false;
    value = negative ? -v : v;
    p_ = q;
    return true;
  }

  // Takes the next token when it is a plain decimal: exactly what ParseFloat reads from it.
  [[gnu::always_inline]] bool Float(float& value) {
    if (Next() != kOther) return false;
    double d = 0.0;
    const char* q = ReadPlainDecimal(p_, end_, d);
    if (q == nullptr || q - p_ > kMaxNumberChars || !EndsToken(q)) return false;
    value = static_cast<float>(d);
    p_ = q;
    return true;
  }

  // Takes the next token when it equals the upper-case keyword as the tokenizer's Is compares
  // it (letter case aside). Otherwise, or when the token holds a byte from 128 up, leaves it.
  bool Keyword(std::string_view keyword) {
    if (Next() != kOther) return false;
    const char* q = p_;
    while (q != end_ && Kind(*q) == kOther) ++q;
    if (q != end_ && Kind(*q) == kHigh) return false;
    const std::string_view word(p_, static_cast<std::size_t>(q - p_));
    if (word.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] != keyword[i] && word[i] != (keyword[i] | 0x20)) return false;
    }
    p_ = q;
    return true;
  }

  // Whether the next byte is the line's end character, giving its offset.
  bool AtLineEnd(std::size_t& stop) {
    if (Next() != kEnd || p_ == end_) return false;
    stop = static_cast<std::size_t>(p_ - begin_);
    return true;
  }

  // Whether the rest of the line, up to its end character, is plain ASCII: then the tokens taken
  // so far are the tokenizer's first tokens of the line, whatever follows them. Gives the end
  // character's offset.
  bool RestIsAscii(std::size_t& stop) const {
    for (const char* q = p_; q != end_; ++q) {
      const std::uint8_t kind = Kind(*q);
      if (kind == kEnd) {
        stop = static_cast<std::size_t>(q - begin_);
        return true;
      }
      if (kind == kHigh) return false;
    }
    return false;
  }

 private:
  static std::uint8_t Kind(char c) { return kKinds[static_cast<unsigned char>(c)]; }
  // Whether a token that runs to q ends there.
  bool EndsToken(const char* q) const {
    return q == end_ || (Kind(*q) != kOther && Kind(*q) != kHigh);
  }

  const char* begin_;
  const char* p_;
  const char* end_;
};

}  // namespace

bool ReadPlainVertexLine(std::string_view text, float (&xyz)[3], std::size_t& stop) {
  Cursor c(text);
  return c.Float(xyz[0]) && c.Float(xyz[1]) && c.Float(xyz[2]) && c.AtLineEnd(stop);
}

bool ReadPlainFaceLine(std::string_view text, PlainFace& face, std::size_t& stop) {
  Cursor c(text);
  std::int64_t n = 0;
  if (!c.Int(n) || n < 1 || n > 4) return false;
  if (!c.Keyword("V") || !c.Single('(')) return false;
  for (std::int64_t k = 0; k < n; ++k) {
    if (!c.Int(face.indices[k])) return false;
  }
  if (!c.Single(')')) return false;
  face.corners = static_cast<int>(n);
  face.hasMaterial = false;
  face.hasUvs = false;

  // A quoted token may equal a keyword: such lines go the general way.
  if (c.Next() == kQuote) return false;
  if (c.Keyword("M")) {
    if (!c.Single('(') || !c.Int(face.material) || !c.Single(')')) return false;
    face.hasMaterial = true;
    if (c.Next() == kQuote) return false;
  }
  if (c.Keyword("UV")) {
    if (!c.Single('(')) return false;
    for (std::int64_t k = 0; k < 2 * n; ++k) {
      if (!c.Float(face.uvs[k])) return false;
    }
    if (!c.Single(')')) return false;
    face.hasUvs = true;
  }
  return c.RestIsAscii(stop);
}

}  // namespace importer
