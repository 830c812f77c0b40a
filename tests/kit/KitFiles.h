#pragma once
// The kit's model files and the role each is named for.
#include <array>
#include <filesystem>
#include <string>

namespace kittest {

enum class Role { Balloon, Background, Fade, BackButton, Floor, Prop, Figure };

struct KitFile {
  const char* name;
  Role role;
};

inline constexpr std::array<KitFile, 15> kKitFiles{{
    {"FukidashiSpeech.mqo", Role::Balloon},
    {"FukidashiThought.mqo", Role::Balloon},
    {"FukidashiShout.mqo", Role::Balloon},
    {"Background.mqo", Role::Background},
    {"FadeIn.mqo", Role::Fade},
    {"FadeOut.mqo", Role::Fade},
    {"EffectBack.mqo", Role::BackButton},
    {"Floor.mqo", Role::Floor},
    {"Tree.mqo", Role::Prop},
    {"Rock.mqo", Role::Prop},
    {"Box.mqo", Role::Prop},
    {"Chair.mqo", Role::Prop},
    {"Lamp.mqo", Role::Prop},
    {"Kuma.mrba", Role::Figure},
    {"Neko.mrba", Role::Figure},
}};

inline std::filesystem::path KitFolder() {
  return std::filesystem::path(VARIRER_SOURCE_DIR) / "kit";
}

inline std::filesystem::path KitPath(const char* name) { return KitFolder() / name; }

// The row name the editor gives a model read from this file: its title.
inline std::u16string Title(const char* name) {
  const std::string stem = std::filesystem::path(name).stem().string();
  return std::u16string(stem.begin(), stem.end());
}

}  // namespace kittest
