/*
 * Turns the dialogs' edit-box texts into values, and values into the texts the boxes start with.
 * ParseInteger and ParseReal are the two readers. Both drop surrounding spaces and tabs, and both
 * accept a text only when everything that remains is the number. AcceptWords and AcceptSettings
 * apply them box by box. They return either the finished values or a FieldError naming the first
 * box that failed, with its message. ToSettingTexts fills the settings boxes through IntegerText
 * and RealText.
 */
#include "editor/panes/DialogFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "editor/panes/DecimalText.h"

namespace editor::panes {

namespace {

// Only space and tab count as blanks here, unlike ParseLeadingNumber, which also skips line
// breaks, vertical tab and form feed.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// The text without surrounding blanks.
std::u16string_view Trimmed(std::u16string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The text without surrounding blanks, as ASCII; nullopt when it holds anything else.
std::optional<std::string> TrimmedAscii(std::u16string_view text) {
  text = Trimmed(text);
  std::string ascii;
  for (const char16_t c : text) {
    // Any character above 0x7F refuses the whole text, so full-width digits or a full-width minus
    // never reach from_chars.
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  return ascii;
}

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::optional<std::int32_t> ParseInteger(std::u16string_view text) {
  auto ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  const char* first = ascii->data();
  const char* last = first + ascii->size();
  // from_chars accepts a leading '-' but not '+', so a '+' is stepped over first.
  if (*first == '+') ++first;
  // A text that is only a sign is refused before from_chars is asked.
  if (first == last || (*first == '-' && first + 1 == last)) return std::nullopt;
  std::int32_t value = 0;
  const auto [ptr, error] = std::from_chars(first, last, value);
  // ptr must reach the end: "12x" stops at 'x' and is refused. A value past int32, such as
  // "2147483648", gives result_out_of_range and is refused too.
  if (error != std::errc{} || ptr != last) return std::nullopt;
  return value;
}

std::optional<float> ParseReal(std::u16string_view text) {
  const std::u16string_view trimmed = Trimmed(text);
  const LeadingDecimal number = ScanDecimal(trimmed);
  // ScanDecimal must take every trimmed character: "1.5" passes, while "1.5x" gives length 3 of 4
  // and is refused. A number beyond a double's range is refused through outOfRange.
  if (number.length == 0 || number.length != trimmed.size() || number.outOfRange) {
    return std::nullopt;
  }
  // A double can still be too large for a float: "1e39" passes the scan but exceeds the float
  // maximum near 3.4e38 and is refused. The negated comparison also refuses a NaN.
  if (!(std::fabs(number.value) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(number.value);
}

std::u16string IntegerText(std::int32_t value) { return Widen(std::to_string(value)); }

std::u16string RealText(float value) {
  // Six significant digits read best ("30", "100000", "0.001"); a value they would change is
  // written in full.
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  float back = 0;
  std::from_chars(text, end, back);
  // Example: 1234567.0f first becomes "1.23457e+06", which reads back as 1234570, so it is
  // rewritten as the shortest exact form "1234567". 30.0f gives "30", which reads back equal and
  // is kept.
  if (back != value) end = std::to_chars(text, text + sizeof text, value).ptr;
  return Widen(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Only skip mode 1 opens the frame box to typing; every other value, unknown ones included, keeps
// it closed.
bool TargetFrameWritable(std::int32_t skipMode) { return skipMode == 1; }

std::variant<timeline::WordsValues, FieldError> AcceptWords(std::u16string words,
                                                            std::int32_t skipMode,
                                                            std::u16string_view targetFrameText,
                                                            std::int32_t cameraAction) {
  // Only an exactly empty text becomes "0". A box holding blanks is not empty here, trims to
  // nothing in ParseInteger and is refused.
  const auto target = ParseInteger(targetFrameText.empty() ? u"0" : targetFrameText);
  if (!target) return FieldError{DialogField::TargetFrame, kIntegerMessage};
  return timeline::WordsValues{std::move(words), skipMode, *target, cameraAction};
}

SettingTexts ToSettingTexts(const editor::SettingValues& values) {
  // The braces fill SettingTexts by member order, so these seven must follow its declaration
  // order. The sound folder passes through as text.
  return {IntegerText(values.cameraMoveTime),
          IntegerText(values.fadeTime),
          RealText(values.fieldOfView),
          values.soundFolder,
          RealText(values.fontSize),
          RealText(values.nearClip),
          RealText(values.farClip)};
}

std::variant<editor::SettingValues, FieldError> AcceptSettings(const SettingTexts& texts) {
  editor::SettingValues values;
  // Boxes are checked in dialog order, and the first failure returns at once, before anything is
  // written to values. The sound folder is never refused.
  const auto cameraMoveTime = ParseInteger(texts.cameraMoveTime);
  if (!cameraMoveTime) return FieldError{DialogField::CameraMoveTime, kIntegerMessage};
  const auto fadeTime = ParseInteger(texts.fadeTime);
  if (!fadeTime) return FieldError{DialogField::FadeTime, kIntegerMessage};
  const auto fieldOfView = ParseReal(texts.fieldOfView);
  if (!fieldOfView) return FieldError{DialogField::FieldOfView, kNumberMessage};
  const auto fontSize = ParseReal(texts.fontSize);
  if (!fontSize) return FieldError{DialogField::FontSize, kNumberMessage};
  const auto nearClip = ParseReal(texts.nearClip);
  if (!nearClip) return FieldError{DialogField::NearClip, kNumberMessage};
  const auto farClip = ParseReal(texts.farClip);
  if (!farClip) return FieldError{DialogField::FarClip, kNumberMessage};
  values.cameraMoveTime = *cameraMoveTime;
  values.fadeTime = *fadeTime;
  values.fieldOfView = *fieldOfView;
  values.soundFolder = texts.soundFolder;
  values.fontSize = *fontSize;
  values.nearClip = *nearClip;
  values.farClip = *farClip;
  return values;
}

}  // namespace editor::panes
