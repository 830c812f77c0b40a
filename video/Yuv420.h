#pragma once
// Pictures turned into the planar YUV 4:2:0 the video encoders take: BT.601 colours in the
// limited range (16-235 luma), each chroma sample the mean of its 2 x 2 pixels. Done here, beside
// the drawing, it spares the encoder a general-purpose scaler and sends it 1.5 bytes a pixel
// instead of 4.
#include <cstddef>
#include <cstdint>

namespace video {

// Bytes of a width x height picture in YUV 4:2:0 (width and height even).
constexpr std::size_t Yuv420Size(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

// Converts width x height BGRA (rows top first, 4 bytes a pixel, alpha ignored) into the Y plane
// followed by the U and V planes at half width and height. width and height are even.
void BgraToYuv420(const std::uint8_t* bgra, int width, int height, std::uint8_t* yuv);

}  // namespace video
