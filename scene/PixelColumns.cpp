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

#if defined(__SSE2__)
// The 32-bit case through a tile in L1: both images have power-of-two strides in the usual
// texture sizes, so walking either of them across its rows lands every line in the same cache
// set. A 64 x 64 tile is read from the source four whole rows at a time, transposed in
// registers, and written out to the destination a whole row at a time.
void TransposeTiles(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows,
                    std::size_t cols, std::size_t c0, std::size_t c1, std::size_t stride,
                    std::size_t shift) {
  constexpr std::size_t kTile = 64;
  alignas(64) float tile[kTile * kTile];  // tile[(c - cb) * kTile + (r - rb)]
  const auto in = [&](std::size_t r, std::size_t c) {
    return reinterpret_cast<const float*>(src + (r * cols + c) * 4);
  };
  for (std::size_t cb = c0; cb < c1; cb += kTile) {
    const std::size_t ce = std::min(c1, cb + kTile);
    for (std::size_t rb = 0; rb < rows; rb += kTile) {
      const std::size_t re = std::min(rows, rb + kTile);
      const std::size_t r4 = rb + (re - rb) / 4 * 4, c4 = cb + (ce - cb) / 4 * 4;
      for (std::size_t r = rb; r < r4; r += 4) {
        for (std::size_t c = cb; c < c4; c += 4) {
          __m128 a = _mm_loadu_ps(in(r, c)), b = _mm_loadu_ps(in(r + 1, c));
          __m128 e = _mm_loadu_ps(in(r + 2, c)), d = _mm_loadu_ps(in(r + 3, c));
          _MM_TRANSPOSE4_PS(a, b, e, d);
          float* out = tile + (c - cb) * kTile + (r - rb);
          _mm_store_ps(out, a);
          _mm_store_ps(out + kTile, b);
          _mm_store_ps(out + 2 * kTile, e);
          _mm_store_ps(out + 3 * kTile, d);
        }
        for (std::size_t c = c4; c < ce; ++c) {
          for (std::size_t k = 0; k < 4; ++k) {
            std::memcpy(tile + (c - cb) * kTile + (r + k - rb), in(r + k, c), 4);
          }
        }
      }
      for (std::size_t r = r4; r < re; ++r) {
        for (std::size_t c = cb; c < ce; ++c) std::memcpy(tile + (c - cb) * kTile + (r - rb), in(r, c), 4);
      }
      for (std::size_t c = cb; c < ce; ++c) {
        std::memcpy(dst + ((c - c0) * stride + shift + rb) * 4, tile + (c - cb) * kTile,
                    (re - rb) * 4);
      }
    }
  }
}
#endif

// dst[(c - c0) * stride + shift + r] = src[r * cols + c] for c in [c0, c1), elements of Size
// bytes (Size 0: elem bytes given at run time).
template <std::size_t Size>
void TransposeStrips(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows,
                     std::size_t cols, std::size_t elem, std::size_t c0, std::size_t c1,
                     std::size_t stride, std::size_t shift) {
  if constexpr (Size != 0) elem = Size;
#if defined(__SSE2__)
  if constexpr (Size == 4) {
    TransposeTiles(src, dst, rows, cols, c0, c1, stride, shift);
    return;
  }
#endif
  for (std::size_t s0 = c0; s0 < c1; s0 += kStrip) {
    const std::size_t s1 = std::min(c1, s0 + kStrip);
    std::size_t r = 0;
    for (; r < rows; ++r) {
      const std::uint8_t* s = src + (r * cols + s0) * elem;
      for (std::size_t c = s0; c < s1; ++c, s += elem) {
        std::memcpy(dst + ((c - c0) * stride + shift + r) * elem, s, elem);
      }
    }
  }
}

void Transpose(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
               std::size_t elem, std::size_t c0, std::size_t c1, std::size_t stride,
               std::size_t shift) {
  switch (elem) {
    case 1: TransposeStrips<1>(src, dst, rows, cols, 1, c0, c1, stride, shift); break;
    case 2: TransposeStrips<2>(src, dst, rows, cols, 2, c0, c1, stride, shift); break;
    case 3: TransposeStrips<3>(src, dst, rows, cols, 3, c0, c1, stride, shift); break;
    case 4: TransposeStrips<4>(src, dst, rows, cols, 4, c0, c1, stride, shift); break;
    default: TransposeStrips<0>(src, dst, rows, cols, elem, c0, c1, stride, shift); break;
  }
}

}  // namespace

void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1) {
  Transpose(rows, columns, height, width, channels, x0, x1, height, 0);
}

void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1) {
  Transpose(columns, rows, x1 - x0, height, channels, 0, height, width, x0);
}

}  // namespace scene
