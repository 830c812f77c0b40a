#pragma once
// Case folding of sound names and file extensions.
#include <string>
#include <string_view>

namespace engine::audio {

// The name in lower case: ASCII, Latin-1, Greek and Cyrillic capitals and the full-width Latin
// capitals (Ａ-Ｚ) become their small letters; everything else, Japanese text included, stays.
std::u16string LowerSoundName(std::u16string_view name);

}  // namespace engine::audio
