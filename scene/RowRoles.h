#pragma once
// What a timeline row is, read from the words in its name ("Fukidashi", "Background", "Effect",
// "EffectBack", "FadeIn", "FadeOut", found anywhere in the name). Drawing, playing and the
// exports read names as written; the editor's words dialog also takes the words in any letter
// case, so that a balloon row named "fukidashi" still opens it.
#include <string_view>

namespace scene {

// The material a balloon model draws its text on, by name.
inline constexpr std::u16string_view kBalloonMaterial = u"VururFukidashiMaterial";

enum class NameCase {
  Exact,    // the words as written above
  AnyCase,  // the words in capitals or small letters alike (ASCII)
};

// A speech balloon: its cells hold words and sounds.
bool IsBalloonRow(std::u16string_view name, NameCase how = NameCase::Exact);
// Drawn flat behind everything in the overlay square.
bool IsBackgroundRow(std::u16string_view name, NameCase how = NameCase::Exact);
// Drawn flat over everything in the overlay square: effects ("EffectBack" among them) and fades.
bool IsOverlayRow(std::u16string_view name, NameCase how = NameCase::Exact);
// An effect overlay ("EffectBack" among them).
bool IsEffectRow(std::u16string_view name, NameCase how = NameCase::Exact);
bool IsFadeInRow(std::u16string_view name, NameCase how = NameCase::Exact);
bool IsFadeOutRow(std::u16string_view name, NameCase how = NameCase::Exact);
// The overlay a click on steps the story back, drawn in front of the other overlays.
bool IsBackButtonRow(std::u16string_view name, NameCase how = NameCase::Exact);
// Drawn flat: a background or an overlay.
bool IsFlatRow(std::u16string_view name, NameCase how = NameCase::Exact);
// An ordinary model drawn with the camera's perspective (balloons among them).
bool IsOrdinaryRow(std::u16string_view name, NameCase how = NameCase::Exact);

}  // namespace scene
