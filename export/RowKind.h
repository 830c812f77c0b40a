#pragma once
// Row roles by the substrings of a row's name (case-sensitive).
#include <string>
#include <string_view>

namespace exporter {

inline bool NameHas(std::u16string_view name, std::u16string_view part) {
  return name.find(part) != std::u16string_view::npos;
}

// Rows drawn flat over or behind the scene in the overlay square.
inline bool IsFlatRow(std::u16string_view name) {
  return NameHas(name, u"Effect") || NameHas(name, u"Background") || NameHas(name, u"FadeIn") ||
         NameHas(name, u"FadeOut");
}

}  // namespace exporter
