#include "scene/PixelColumns.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scene {

namespace {

// Columns of the source handled together: their source bytes in one row share a cache line or
// two, and as many destination rows are written side by side.
constexpr std::size_t kStrip = 16;

// dst[(c - c0) * rows + r] = src[r * cols + c] for c in [c0, c1), elements of Size bytes
// (Size 0: elem bytes given at run time).
template <std::size_t Size>
void TransposeStrips(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows,
                     std::size_t cols, std::size_t elem, std::size_t c0, std::size_t c1) {
  if constexpr (Size != 0) elem = Size;
  for (std::size_t s0 = c0; s0 < c1; s0 += kStrip) {
    const std::size_t s1 = std::min(c1, s0 + kStrip);
    std::size_t r = 0;
#if defined(__SSE2__)
    if constexpr (Size == 4) {
      // 4 x 4 blocks of 32-bit pixels transposed in registers.
      for (; r + 4 <= rows; r += 4) {
        std::size_t c = s0;
        for (; c + 4 <= s1; c += 4) {
          const auto at = [&](std::size_t k) {
            return reinterpret_cast<const float*>(src + ((r + k) * cols + c) * 4);
          };
          __m128 a = _mm_loadu_ps(at(0)), b = _mm_loadu_ps(at(1));
          __m128 e = _mm_loadu_ps(at(2)), d = _mm_loadu_ps(at(3));
          _MM_TRANSPOSE4_PS(a, b, e, d);
          const auto out = [&](std::size_t k) {
            return reinterpret_cast<float*>(dst + ((c + k - c0) * rows + r) * 4);
          };
          _mm_storeu_ps(out(0), a);
          _mm_storeu_ps(out(1), b);
          _mm_storeu_ps(out(2), e);
          _mm_storeu_ps(out(3), d);
        }
        for (; c < s1; ++c) {
          for (std::size_t k = 0; k < 4; ++k) {
            std::memcpy(dst + ((c - c0) * rows + r + k) * 4, src + ((r + k) * cols + c) * 4, 4);
          }
        }
      }
    }
#endif
    for (; r < rows; ++r) {
      const std::uint8_t* s = src + (r * cols + s0) * elem;
      for (std::size_t c = s0; c < s1; ++c, s += elem) {
        std::memcpy(dst + ((c - c0) * rows + r) * elem, s, elem);
      }
    }
  }
}

void Transpose(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
               std::size_t elem, std::size_t c0, std::size_t c1) {
  switch (elem) {
    case 1: TransposeStrips<1>(src, dst, rows, cols, 1, c0, c1); break;
    case 2: TransposeStrips<2>(src, dst, rows, cols, 2, c0, c1); break;
    case 3: TransposeStrips<3>(src, dst, rows, cols, 3, c0, c1); break;
    case 4: TransposeStrips<4>(src, dst, rows, cols, 4, c0, c1); break;
    default: TransposeStrips<0>(src, dst, rows, cols, elem, c0, c1); break;
  }
}

}  // namespace

void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1) {
  Transpose(rows, columns, height, width, channels, x0, x1);
}

void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels) {
  Transpose(columns, rows, width, height, channels, 0, height);
}

}  // namespace scene
