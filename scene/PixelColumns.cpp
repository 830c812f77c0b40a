#include "scene/PixelColumns.h"

#include <algorithm>
#include <cstring>

namespace scene {

namespace {

constexpr std::size_t kBlock = 32;

// Transposes a rows x cols matrix of Size-byte elements: dst[c][r] = src[r][c].
template <std::size_t Size>
void Transpose(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
               std::size_t size) {
  const std::size_t elem = Size ? Size : size;
  for (std::size_t r0 = 0; r0 < rows; r0 += kBlock) {
    const std::size_t r1 = std::min(rows, r0 + kBlock);
    for (std::size_t c0 = 0; c0 < cols; c0 += kBlock) {
      const std::size_t c1 = std::min(cols, c0 + kBlock);
      for (std::size_t r = r0; r < r1; ++r) {
        const std::uint8_t* s = src + (r * cols + c0) * elem;
        for (std::size_t c = c0; c < c1; ++c, s += elem) {
          std::memcpy(dst + (c * rows + r) * elem, s, elem);
        }
      }
    }
  }
}

void TransposeAny(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                  std::size_t size) {
  switch (size) {
    case 1: Transpose<1>(src, dst, rows, cols, 1); break;
    case 2: Transpose<2>(src, dst, rows, cols, 2); break;
    case 3: Transpose<3>(src, dst, rows, cols, 3); break;
    case 4: Transpose<4>(src, dst, rows, cols, 4); break;
    default: Transpose<0>(src, dst, rows, cols, size); break;
  }
}

}  // namespace

void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels) {
  TransposeAny(rows, columns, height, width, channels);
}

void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels) {
  TransposeAny(columns, rows, width, height, channels);
}

}  // namespace scene
