#pragma once
// Roles of timeline rows by their names (case-sensitive substrings anywhere in the name).
#include <string>
#include <string_view>

namespace engine {

inline bool NameHas(const std::u16string& name, std::u16string_view part) {
  return name.find(part) != std::u16string::npos;
}

// Drawn behind everything in the overlay square.
inline bool IsBackgroundRow(const std::u16string& name) { return NameHas(name, u"Background"); }

// Drawn over everything in the overlay square ("EffectBack" included).
inline bool IsOverlayRow(const std::u16string& name) {
  return NameHas(name, u"FadeIn") || NameHas(name, u"FadeOut") || NameHas(name, u"Effect");
}

// An ordinary model drawn with the camera's perspective.
inline bool IsOrdinaryRow(const std::u16string& name) {
  return !IsBackgroundRow(name) && !IsOverlayRow(name);
}

}  // namespace engine
