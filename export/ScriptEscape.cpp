/*
 * Three escapers for generated text: JavaScript string literals, file names used as URL paths, and
 * HTML attribute values. Each one walks the input byte by byte and changes only ASCII bytes. The
 * bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so non-ASCII text passes through
 * unchanged.
 */
#include "export/ScriptEscape.h"

namespace exporter {

std::string EscapeScriptString(std::string_view text, bool joinLines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR LF pair is tested before the switch so it is handled as one unit; a lone CR falls
    // through to the switch and becomes \r.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += joinLines ? kLineJoin : std::string_view("\\r\\n");
      ++i;
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string UrlPathText(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool special = byte < 0x20 || byte == 0x7F || c == '%' || c == '#' || c == '?' ||
                         c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '\\';
    if (!special) {
      out += c;
      continue;
    }
    out += '%';
    // Upper-case hex of the byte; for example, "#" (0x23) becomes "%23".
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

std::string HtmlAttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace exporter
