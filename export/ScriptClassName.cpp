/*
 * Turns a row name into a JavaScript class name. A name that passes IsPlainIdentifier and is not
 * in the sorted kTaken list is used as it is, in UTF-8. Any other name is spelled out unit by unit
 * after a leading "$". IsTakenScriptName looks names up in kTaken by binary search, which the
 * static_assert keeps valid. A kept name can never hold "$" and the spelled form always starts
 * with it, so the two forms never collide.
 */
#include "export/ScriptClassName.h"

#include <algorithm>
#include <iterator>

#include "platform/Encoding.h"

namespace exporter {
namespace {

bool IsAsciiWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Letters outside ASCII that every browser takes in an identifier, anywhere in it. The list is
// deliberately short: a letter left out only gives its row a written class name.
bool IsWideLetter(char16_t c) {
  return (c >= 0x00C0 && c <= 0x00FF && c != 0x00D7 && c != 0x00F7) ||  // accented Latin
         (c >= 0x3041 && c <= 0x3096) ||                                 // hiragana
         (c >= 0x309D && c <= 0x309F) ||                                 // hiragana iteration marks
         (c >= 0x30A1 && c <= 0x30FA) ||                                 // katakana
         (c >= 0x30FC && c <= 0x30FF) ||                                 // prolonged sound mark
         (c >= 0x3400 && c <= 0x4DBF) ||                                 // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||                                 // CJK ideographs
         (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||  // full-width letters
         (c >= 0xFF66 && c <= 0xFF9F);                                   // half-width katakana
}

bool IsFullWidthDigit(char16_t c) { return c >= 0xFF10 && c <= 0xFF19; }

bool IsPlainIdentifier(std::u16string_view name) {
  // An empty name, or one starting with an ASCII or full-width digit, goes to the spelled form; an
  // empty name becomes just "$".
  if (name.empty() || IsAsciiDigit(name[0]) || IsFullWidthDigit(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return IsAsciiWordChar(c) || IsWideLetter(c) || IsFullWidthDigit(c);
  });
}

// Order is by UTF-16 unit value, as std::is_sorted compares string views, so capitals come before
// the underscore and the underscore before lower case ("Varirer" < "_far" < "alert"). A new entry
// out of place fails the build. "i" is listed because the story script loops with a global i.
constexpr std::u16string_view kTaken[] = {
    u"Array", u"ArrayBuffer", u"Audio", u"BoneModel3D", u"Date", u"Error", u"Float32Array",
    u"Function", u"Image", u"Infinity", u"Int16Array", u"Int32Array", u"Int8Array", u"JSON", u"Map",
    u"Math", u"Model2D", u"Model3D", u"NaN", u"Number", u"Object", u"Promise", u"Reflect",
    u"RegExp", u"Set", u"String", u"Symbol", u"TimeLine", u"URL", u"Uint16Array", u"Uint32Array",
    u"Uint8Array", u"Uint8ClampedArray", u"Varirer", u"VarirerCamera", u"VarirerWebPlayer", u"_far",
    u"_fontColor", u"_fov", u"_fukidashiFontSize", u"_gl", u"_near", u"alert", u"arguments",
    u"async", u"audios", u"await", u"break", u"case", u"catch", u"class", u"clearInterval",
    u"clearTimeout", u"closed", u"confirm", u"console", u"const", u"continue", u"debugger",
    u"default", u"delete", u"devicePixelRatio", u"do", u"document", u"else", u"enum", u"eval",
    u"event", u"export", u"ext", u"extends", u"false", u"finally", u"for", u"frameElement",
    u"frames", u"function", u"globalThis", u"history", u"i", u"if", u"implements", u"import", u"in",
    u"initTexture", u"initWebGL", u"innerHeight", u"innerWidth", u"instanceof", u"interface",
    u"isFinite", u"isNaN", u"length", u"let", u"location", u"locationbar", u"menubar", u"models",
    u"name", u"navigator", u"new", u"null", u"onload", u"open", u"opener", u"origin", u"package",
    u"parent", u"parseFloat", u"parseInt", u"performance", u"personalbar", u"private", u"prompt",
    u"protected", u"public", u"requestAnimationFrame", u"return", u"screen", u"scrollbars", u"self",
    u"sessionStorage", u"setInterval", u"setTimeout", u"sounds", u"static", u"status", u"statusbar",
    u"super", u"switch", u"this", u"throw", u"toolbar", u"top", u"true", u"try", u"typeof",
    u"undefined", u"var", u"void", u"while", u"window", u"with", u"yield"};
static_assert(std::is_sorted(std::begin(kTaken), std::end(kTaken)), "kept sorted for the search");

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

bool IsTakenScriptName(std::u16string_view name) {
  return std::binary_search(std::begin(kTaken), std::end(kTaken), name);
}

std::string ScriptClassName(std::u16string_view rowName) {
  if (IsPlainIdentifier(rowName) && !IsTakenScriptName(rowName)) {
    return platform::ToUtf8(rowName);
  }
  std::string written = "$";
  for (const char16_t c : rowName) {
    if (IsAsciiWordChar(c)) {
      written += static_cast<char>(c);
      continue;
    }
    written += '$';
    // Each other unit becomes "$" and its 16-bit value in four hex digits, high nibble first; for
    // example, "a-b" gives "$a$002db". A surrogate pair is written as two such groups.
    for (int shift = 12; shift >= 0; shift -= 4) written += kHex[(c >> shift) & 0xF];
  }
  return written;
}

}  // namespace exporter
