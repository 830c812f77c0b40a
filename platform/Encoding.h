#pragma once
// Text encodings met at the edges of the system: scene strings are UTF-16 (the archive stores
// UTF-16), paths and output are UTF-8, and older archives and model files carry CP932 text.
#include <string>
#include <string_view>

namespace platform {

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Invalid sequences become U+FFFD, one per offending byte.
std::u16string FromUtf8(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// CP932 (the Japanese Windows code page) to UTF-16. Bytes that do not decode become U+FFFD;
// pure ASCII is converted without a call into iconv.
std::u16string FromCp932(std::string_view bytes);

// UTF-16 to CP932; characters CP932 cannot hold become '?'.
std::string ToCp932(std::u16string_view text);

// ASCII-only lower-casing, as used for case-insensitive extension and name tests.
std::u16string AsciiLower(std::u16string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace platform
