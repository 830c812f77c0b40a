/*
 * Converts text between UTF-16, UTF-8 and CP932, and lower-cases ASCII. UTF-8 and UTF-16 are
 * handled by hand: DecodeUtf8 checks each sequence, and AppendUtf8 and AppendUtf16 encode a code
 * point. CP932 goes through iconv, with one static Converter for each direction. Each Converter is
 * shared by every caller and serialised by its mutex. When iconv_open fails, the CP932 functions
 * keep ASCII and replace every other character.
 */
#include "platform/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// The sequence length follows the code point's range. For example, U+3042 becomes E3 81 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// For U+1F600, subtracting 0x10000 gives 0xF600, which splits into the pair D83D DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& c) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  size_t len;
  char32_t min;
  // The lead byte's pattern gives the length and the first payload bits. min rejects overlong
  // forms: C0 80 decodes to 0, which is below 0x80, so it is refused.
  if ((lead & 0xE0) == 0xC0) {
    len = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is refused before any byte past the view is read.
  if (text.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

// iconv descriptors are not thread-safe; conversions are short, so one lock per direction is enough.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; on an invalid input unit calls onInvalid and skips skipBytes.
  template <typename OnInvalid>
  std::string Run(std::string_view in, size_t skipBytes, OnInvalid onInvalid) {
    std::lock_guard lock(mutex_);
    std::string out;
    // Resets the shift state, which a previous call on the shared descriptor may have left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (r == static_cast<size_t>(-1)) {
        // E2BIG only means the buffer is full. Its bytes are already appended, so the loop runs
        // again with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end): replace and move on.
        onInvalid(out);
        // Taking the minimum with srcLeft keeps a truncated tail from skipping past the end of the
        // input.
        const size_t skip = std::min(skipBytes, srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate combines only with a following low surrogate, so D83D DE00 becomes 0x1F600.
    // A lone surrogate becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t len = DecodeUtf8(text, i, c);
    // Each rejected byte gives one U+FFFD. For example, E3 81 followed by 'A' gives U+FFFD,
    // U+FFFD, 'A'.
    if (len == 0) {
      out += u'\uFFFD';
      ++i;
    } else {
      AppendUtf16(out, c);
      i += len;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const size_t len = DecodeUtf8(bytes, i, c);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::u16string FromCp932(std::string_view bytes) {
  bool ascii = true;
  for (char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Pure ASCII widens byte by byte.
  if (ascii) return std::u16string(bytes.begin(), bytes.end());

  static Converter converter("UTF-16LE", "CP932");
  if (!converter.ok()) {
    std::u16string out;
    for (char ch : bytes) {
      out += static_cast<unsigned char>(ch) < 0x80 ? static_cast<char16_t>(ch) : u'\uFFFD';
    }
    return out;
  }
  // Invalid input skips one byte, and the handler appends the little-endian bytes of U+FFFD.
  const std::string raw =
      converter.Run(bytes, 1, [](std::string& out) { out.append("\xFD\xFF", 2); });
  // Rebuilds little-endian units in the output. A final odd byte is dropped by the division.
  std::u16string out(raw.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                   (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  }
  return out;
}

std::string ToCp932(std::u16string_view text) {
  static Converter converter("CP932", "UTF-16LE");
  // The UTF-16LE input is laid out byte by byte, whatever the host's byte order.
  std::string in(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    in[2 * i] = static_cast<char>(text[i] & 0xFF);
    in[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  if (!converter.ok()) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  // A skip of 2 bytes steps over one UTF-16 unit for each '?'.
  return converter.Run(in, 2, [](std::string& out) { out += '?'; });
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace platform
