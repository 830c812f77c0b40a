#pragma once
// The dialogs' rules without a window: how their edit boxes' texts become values, which texts are
// refused with which message, and when the words dialog's frame box can be typed into.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "editor/SettingValues.h"
#include "editor/timeline/BalloonCell.h"

namespace editor::panes {

inline constexpr char16_t kIntegerMessage[] = u"整数を入力してください。";
inline constexpr char16_t kNumberMessage[] = u"数字を入力してください。";

// A whole integer text: optional white space, an optional sign, decimal digits, optional white
// space, within the int32 range. nullopt otherwise.
std::optional<std::int32_t> ParseInteger(std::u16string_view text);
// A whole real-number text: optional white space, a decimal number with optional fraction and
// exponent, optional white space, finite as a float. nullopt otherwise.
std::optional<float> ParseReal(std::u16string_view text);

// Decimal text of values for the edit boxes ("%d", and the shortest text that reads back as the
// same float).
std::u16string IntegerText(std::int32_t value);
std::u16string RealText(float value);

// The words dialog's frame box takes typing only while the skip mode is 1 (指定したフレーム).
bool TargetFrameWritable(std::int32_t skipMode);

// What OK in the words dialog gives: the values, or the message that refuses a frame box that
// is not an integer (an empty box counts as "0").
// The edit boxes a refusal names: the words dialog's frame box (1004), and the settings
// dialog's boxes 1004 to 1010 in their order.
enum class DialogField {
  TargetFrame,
  CameraMoveTime,
  FadeTime,
  FieldOfView,
  SoundFolder,
  FontSize,
  NearClip,
  FarClip,
};
struct FieldError {
  DialogField field;
  std::u16string message;
};
std::variant<timeline::WordsValues, FieldError> AcceptWords(std::u16string words,
                                                            std::int32_t skipMode,
                                                            std::u16string_view targetFrameText,
                                                            std::int32_t cameraAction);

// The settings dialog's seven texts, in the order of its edit boxes 1004 to 1010.
struct SettingTexts {
  std::u16string cameraMoveTime, fadeTime, fieldOfView, soundFolder, fontSize, nearClip, farClip;
};
SettingTexts ToSettingTexts(const editor::SettingValues& values);
// The values as typed, or the first text that does not parse with its message. No range is
// applied here: the settings command corrects the values afterwards.
std::variant<editor::SettingValues, FieldError> AcceptSettings(const SettingTexts& texts);

}  // namespace editor::panes
