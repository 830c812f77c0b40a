/*
 * Sorts rows into roles by looking for a word anywhere in the name, so roles overlap and one name
 * can match several. Because "EffectBack" contains "Effect", a back-button row is also an effect
 * row and an overlay row. A name such as "FadeInEffect" is both a fade-in and an effect. The flat
 * and ordinary roles are built on the word tests, so each of them follows the same letter-case
 * choice.
 */
#include "scene/RowRoles.h"

#include <string>

#include "platform/Encoding.h"

namespace scene {

namespace {

// True when `word` stands anywhere in `name`.
bool NameHas(std::u16string_view name, std::u16string_view word, NameCase how) {
  if (how == NameCase::Exact) return name.find(word) != std::u16string_view::npos;
  // AnyCase lowers both sides before searching, so "BACKGROUND2" and "background" both match
  // "Background".
  return platform::AsciiLower(name).find(platform::AsciiLower(word)) != std::u16string::npos;
}

}  // namespace

bool IsBalloonRow(std::u16string_view name, NameCase how) {
  return NameHas(name, u"Fukidashi", how);
}

bool IsBackgroundRow(std::u16string_view name, NameCase how) {
  return NameHas(name, u"Background", how);
}

bool IsOverlayRow(std::u16string_view name, NameCase how) {
  return IsFadeInRow(name, how) || IsFadeOutRow(name, how) || IsEffectRow(name, how);
}

bool IsEffectRow(std::u16string_view name, NameCase how) { return NameHas(name, u"Effect", how); }

bool IsFadeInRow(std::u16string_view name, NameCase how) { return NameHas(name, u"FadeIn", how); }

bool IsFadeOutRow(std::u16string_view name, NameCase how) {
  return NameHas(name, u"FadeOut", how);
}

bool IsBackButtonRow(std::u16string_view name, NameCase how) {
  return NameHas(name, u"EffectBack", how);
}

bool IsFlatRow(std::u16string_view name, NameCase how) {
  return IsBackgroundRow(name, how) || IsOverlayRow(name, how);
}

// Balloon rows are ordinary, because "Fukidashi" is not one of the flat words.
bool IsOrdinaryRow(std::u16string_view name, NameCase how) { return !IsFlatRow(name, how); }

}  // namespace scene
