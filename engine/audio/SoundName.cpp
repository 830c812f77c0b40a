#include "engine/audio/SoundName.h"

namespace engine::audio {

namespace {

char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0x80) return c;
  // Latin-1 capitals À-Þ, except the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  // Greek capitals Α-Ω (0x3A2 is unassigned).
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  // Cyrillic: Ѐ-Џ and А-Я.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  // Full-width Latin capitals.
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

}  // namespace

std::u16string LowerSoundName(std::u16string_view name) {
  std::u16string lower(name);
  for (auto& c : lower) c = Lower(c);
  return lower;
}

}  // namespace engine::audio
