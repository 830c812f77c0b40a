#pragma once
// Plain value types of the scene: vectors of float32 and the 4x4 row-vector matrix.
#include <array>
#include <cstdint>

namespace scene {

struct Float2 {
  float x = 0, y = 0;
  bool operator==(const Float2&) const = default;
};

struct Float3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Float3&) const = default;
};

struct Float4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Float4&) const = default;
};

// 16 float32 in memory order m[row * 4 + column]; row vectors, translation in the fourth row.
struct Float4x4 {
  std::array<float, 16> m{};
  static Float4x4 Identity() {
    Float4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  float& operator()(int row, int column) { return m[row * 4 + column]; }
  float operator()(int row, int column) const { return m[row * 4 + column]; }
  bool operator==(const Float4x4&) const = default;
};

// A colour as stored: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

}  // namespace scene
