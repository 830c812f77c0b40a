#include "scene/PixelTranspose.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace scene::transpose {

namespace {

constexpr std::size_t kTile = 64;

// Writes the tile's columns cb to ce - 1, rows rb to re - 1, to their destination rows. Pieces
// that cover whole aligned cache lines are streamed past the cache: the destination is far larger
// than the cache, and its lines need not be read first only to be overwritten.
__attribute__((target("sse2"))) void WriteTile(const float* tile, std::uint8_t* dst,
                                               std::size_t cb, std::size_t ce, std::size_t rb,
                                               std::size_t re, std::size_t c0,
                                               std::size_t stride, std::size_t shift) {
  const std::size_t bytes = (re - rb) * 4;
  for (std::size_t c = cb; c < ce; ++c) {
    std::uint8_t* to = dst + ((c - c0) * stride + shift + rb) * 4;
    const float* from = tile + (c - cb) * kTile;
    if ((reinterpret_cast<std::uintptr_t>(to) | bytes) % 64 == 0) {
      for (std::size_t k = 0; k < bytes / 4; k += 4) {
        _mm_stream_ps(reinterpret_cast<float*>(to) + k, _mm_load_ps(from + k));
      }
    } else {
      std::memcpy(to, from, bytes);
    }
  }
}

// Copies the pixels of the tile's block that the register blocks left over, one at a time.
void FillTileEdges(const std::uint8_t* src, float* tile, std::size_t cols, std::size_t cb,
                   std::size_t ce, std::size_t rb, std::size_t re, std::size_t cBlocked,
                   std::size_t rBlocked) {
  for (std::size_t r = rb; r < re; ++r) {
    const std::size_t from = r < rBlocked ? cBlocked : cb;
    for (std::size_t c = from; c < ce; ++c) {
      std::memcpy(tile + (c - cb) * kTile + (r - rb), src + (r * cols + c) * 4, 4);
    }
  }
}

}  // namespace

// Power-of-two strides are the rule for textures, so walking either image across its rows lands
// every line in the same cache set. A 64 x 64 tile is read from the source four whole rows at a
// time, transposed in registers, and written out to the destination a whole row at a time.
__attribute__((target("sse2"))) void Pixels4x128(const std::uint8_t* src, std::uint8_t* dst,
                                                 std::size_t rows, std::size_t cols,
                                                 std::size_t c0, std::size_t c1,
                                                 std::size_t stride, std::size_t shift) {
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
      }
      FillTileEdges(src, tile, cols, cb, ce, rb, re, c4, r4);
      WriteTile(tile, dst, cb, ce, rb, re, c0, stride, shift);
    }
  }
  _mm_sfence();
}

// As Pixels4x128 with 8 x 8 blocks: eight source rows of eight pixels are transposed in 256-bit
// registers into the tile.
__attribute__((target("avx2"))) void Pixels4x256(const std::uint8_t* src, std::uint8_t* dst,
                                                 std::size_t rows, std::size_t cols,
                                                 std::size_t c0, std::size_t c1,
                                                 std::size_t stride, std::size_t shift) {
  alignas(64) float tile[kTile * kTile];  // tile[(c - cb) * kTile + (r - rb)]
  for (std::size_t cb = c0; cb < c1; cb += kTile) {
    const std::size_t ce = std::min(c1, cb + kTile);
    for (std::size_t rb = 0; rb < rows; rb += kTile) {
      const std::size_t re = std::min(rows, rb + kTile);
      const std::size_t r8 = rb + (re - rb) / 8 * 8, c8 = cb + (ce - cb) / 8 * 8;
      for (std::size_t r = rb; r < r8; r += 8) {
        for (std::size_t c = cb; c < c8; c += 8) {
          __m256i a[8];
          for (int i = 0; i < 8; ++i) {
            a[i] = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(src + ((r + i) * cols + c) * 4));
          }
          // Pairs of rows interleaved, then pairs of pairs: each 128-bit half then holds four
          // rows of one column, the low halves columns 0-3, the high halves columns 4-7.
          __m256i t[8], u[8];
          for (int i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_epi32(a[i], a[i + 1]);
            t[i + 1] = _mm256_unpackhi_epi32(a[i], a[i + 1]);
          }
          for (int i = 0; i < 8; i += 4) {
            u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
            u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
            u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
            u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
          }
          float* out = tile + (c - cb) * kTile + (r - rb);
          for (int j = 0; j < 4; ++j) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + j * kTile),
                               _mm256_permute2x128_si256(u[j], u[j + 4], 0x20));
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + (j + 4) * kTile),
                               _mm256_permute2x128_si256(u[j], u[j + 4], 0x31));
          }
        }
      }
      FillTileEdges(src, tile, cols, cb, ce, rb, re, c8, r8);
      WriteTile(tile, dst, cb, ce, rb, re, c0, stride, shift);
    }
  }
  _mm_sfence();
}

// Four source rows of four pixels: each row's 12 bytes are loaded as 16, spread to one pixel per
// 32-bit lane, transposed as 32-bit elements and packed back into 12 bytes per destination row.
// A 16-byte load reaches 4 bytes past the block, so blocks whose load would leave the source go
// through the plain copy.
__attribute__((target("ssse3"))) void Pixels3x128(const std::uint8_t* src, std::uint8_t* dst,
                                                  std::size_t rows, std::size_t cols,
                                                  std::size_t c0, std::size_t c1,
                                                  std::size_t stride, std::size_t shift) {
  const auto in = [&](std::size_t r, std::size_t c) { return src + (r * cols + c) * 3; };
  const auto out = [&](std::size_t c, std::size_t r) {
    return dst + ((c - c0) * stride + shift + r) * 3;
  };
  const std::size_t total = rows * cols * 3;
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const std::size_t r4 = rows / 4 * 4;
  std::size_t c = c0;
  for (; c + 4 <= c1; c += 4) {
    std::size_t r = 0;
    for (; r < r4 && (r * cols + c) * 3 + 3 * cols * 3 + 16 <= total; r += 4) {
      __m128i a[4];
      for (int i = 0; i < 4; ++i) {
        a[i] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in(r + i, c))), spread);
      }
      const __m128i t0 = _mm_unpacklo_epi32(a[0], a[1]), t1 = _mm_unpackhi_epi32(a[0], a[1]);
      const __m128i t2 = _mm_unpacklo_epi32(a[2], a[3]), t3 = _mm_unpackhi_epi32(a[2], a[3]);
      const __m128i column[4] = {_mm_unpacklo_epi64(t0, t2), _mm_unpackhi_epi64(t0, t2),
                                 _mm_unpacklo_epi64(t1, t3), _mm_unpackhi_epi64(t1, t3)};
      for (int j = 0; j < 4; ++j) {
        const __m128i packed = _mm_shuffle_epi8(column[j], pack);
        std::uint8_t* to = out(c + j, r);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
        const auto last =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
        std::memcpy(to + 8, &last, 4);
      }
    }
    for (; r < rows; ++r) {
      for (std::size_t k = c; k < c + 4; ++k) std::memcpy(out(k, r), in(r, k), 3);
    }
  }
  for (; c < c1; ++c) {
    for (std::size_t r = 0; r < rows; ++r) std::memcpy(out(c, r), in(r, c), 3);
  }
}

}  // namespace scene::transpose

#endif
