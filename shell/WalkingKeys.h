#pragma once
// The keys that walk the camera in both views, the arrows and W A S D, and the views' ticks.
#include <Qt>
#include <optional>

enum class WalkingKey { Left, Right, Forward, Back };

inline std::optional<WalkingKey> WalkingKeyOf(int key) {
  switch (key) {
    case Qt::Key_Left: case Qt::Key_A: return WalkingKey::Left;
    case Qt::Key_Right: case Qt::Key_D: return WalkingKey::Right;
    case Qt::Key_Up: case Qt::Key_W: return WalkingKey::Forward;
    case Qt::Key_Down: case Qt::Key_S: return WalkingKey::Back;
    default: return std::nullopt;
  }
}

// The player's tick is the story's own time base: camera glides, fades and walks count 30 ticks
// a second, as the page and the video do. The editor's preview ticks a little slower, at 32 ms:
// its walking steps and animation previews have always gone at that pace.
inline constexpr int kPlayerTickMs = 30;
inline constexpr int kEditorTickMs = 32;
