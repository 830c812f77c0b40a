#pragma once
// Texts placed inside the quoted strings of the generated scripts.
#include <string>
#include <string_view>

namespace exporter {

// The text (UTF-8) for a double- or single-quoted JavaScript string: a backslash and both quote
// characters get a backslash, a line feed or carriage return that is not part of a CR LF pair
// becomes \n or \r, so the browser reads exactly the text. With joinLines, each CR LF pair becomes
// the two characters "￥ｎ" (full-width yen sign and small n), which the player library turns
// back into a line break; without it a CR LF pair becomes \r\n.
std::string EscapeScriptString(std::string_view text, bool joinLines);

// A file name (UTF-8) as the path of a URL inside a quoted HTML attribute: the characters that
// would end the path, start an escape, end the attribute or, in a browser, turn into a slash
// ("%", "#", "?", both quotes, "<", ">", "&", the backslash and control characters) become %XX;
// everything else, spaces and non-ASCII text included, stays as it is.
std::string UrlPathText(std::string_view name);

// Text for an HTML attribute value in single or double quotes: "&", "<", ">" and both quotes
// become character references.
std::string HtmlAttributeText(std::string_view text);

// The line join of balloon words: the full-width yen sign and full-width small n.
inline constexpr std::string_view kLineJoin = "\xEF\xBF\xA5\xEF\xBD\x8E";

}  // namespace exporter
