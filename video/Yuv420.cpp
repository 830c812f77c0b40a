/*
 * Converts a BGRA picture two rows at a time: the luma of both rows is written, then one chroma
 * sample per 2 x 2 block into the U and V planes.
 */
#include "video/Yuv420.h"

namespace video {
namespace {

// Luma of one pixel, in 8-bit fixed point with rounding.
inline std::uint8_t Luma(int b, int g, int r) {
  // White (255, 255, 255) gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235, the top of the
  // limited range.
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

}  // namespace

void BgraToYuv420(const std::uint8_t* bgra, int width, int height, std::uint8_t* yuv) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t row = w * 4;
  std::uint8_t* yPlane = yuv;
  std::uint8_t* uPlane = yuv + w * static_cast<std::size_t>(height);
  // For 1280 x 720 the Y plane is 921600 bytes and U and V are 230400 each, 1382400 in all.
  std::uint8_t* vPlane = uPlane + (w / 2) * static_cast<std::size_t>(height / 2);
  for (int y = 0; y < height; y += 2) {
    const std::uint8_t* top = bgra + static_cast<std::size_t>(y) * row;
    const std::uint8_t* bottom = top + row;
    std::uint8_t* yTop = yPlane + static_cast<std::size_t>(y) * w;
    std::uint8_t* yBottom = yTop + w;
    for (std::size_t x = 0; x < w; ++x) {
      yTop[x] = Luma(top[4 * x], top[4 * x + 1], top[4 * x + 2]);
      yBottom[x] = Luma(bottom[4 * x], bottom[4 * x + 1], bottom[4 * x + 2]);
    }
    std::uint8_t* u = uPlane + static_cast<std::size_t>(y / 2) * (w / 2);
    std::uint8_t* v = vPlane + static_cast<std::size_t>(y / 2) * (w / 2);
    for (std::size_t x = 0; x < w / 2; ++x) {
      const std::uint8_t* a = top + 8 * x;
      const std::uint8_t* c = bottom + 8 * x;
      // Sums of the four pixels; the shift by 10 divides by 4 as well as by 256.
      const int b = a[0] + a[4] + c[0] + c[4];
      const int g = a[1] + a[5] + c[1] + c[5];
      const int r = a[2] + a[6] + c[2] + c[6];
      // The + 512 rounds to nearest; for grey the coefficients cancel, giving 128 for both U and
      // V.
      u[x] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
      v[x] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
    }
  }
}

}  // namespace video
