#include "scene/PixelTranspose.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace scene::transpose {

namespace {

// Destinations at least this large are written past the cache with streaming stores: they are
// far larger than the cache, so their lines would only push out what the source and the next
// reader need, and whole lines need not be read from memory first only to be overwritten.
// Smaller ones stay in the cache for whoever reads them next (the texture upload).
constexpr std::size_t kStreamBytes = 8u << 20;

// Source rows handled by one block: each destination row of the block receives 16 pixels, one
// whole 64-byte cache line when the destination is aligned.
constexpr std::size_t kBlockRows = 16;
// How far ahead along the source rows the next blocks' lines are fetched, in pixels.
constexpr std::size_t kPrefetchPixels = 128;

// The pixels the blocks left over: rows from rBlocked on for every column, and columns from
// cBlocked on for the blocked rows.
void CopyEdges(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
               std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift,
               std::size_t rBlocked, std::size_t cBlocked) {
  for (std::size_t c = c0; c < c1; ++c) {
    for (std::size_t r = c < cBlocked ? rBlocked : 0; r < rows; ++r) {
      std::memcpy(dst + ((c - c0) * stride + shift + r) * 4, src + (r * cols + c) * 4, 4);
    }
  }
}

// Streaming stores need whole aligned lines, so every destination row of a block must start on
// a line when its first does.
bool Streams(std::size_t c0, std::size_t c1, std::size_t stride) {
  return (c1 - c0) * stride * 4 >= kStreamBytes && stride * 4 % 64 == 0;
}

bool LineAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

// One block: from the source pixel at from, rows in bytes apart, to the destination pixel at
// to, rows out bytes apart; stream when the destination lines are whole and aligned.
using BlockFn = void (*)(const std::uint8_t* from, std::uint8_t* to, std::size_t in,
                         std::size_t out, bool stream);

// Walks the blocks: Width source columns (destination rows) by 16 source rows (pixels along a
// destination row) each, the destination rows outermost so that the destination is written
// front to back, each row a whole line at a time.
template <std::size_t Width>
void WalkBlocks(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift,
                BlockFn block) {
  const bool stream = Streams(c0, c1, stride);
  const std::size_t rBlocked = rows / kBlockRows * kBlockRows;
  const std::size_t cBlocked = c0 + (c1 - c0) / Width * Width;
  const std::size_t in = cols * 4, out = stride * 4;
  for (std::size_t c = c0; c < cBlocked; c += Width) {
    for (std::size_t r = 0; r < rBlocked; r += kBlockRows) {
      std::uint8_t* to = dst + ((c - c0) * stride + shift + r) * 4;
      const std::uint8_t* from = src + (r * cols + c) * 4;
      // The lines the blocks a few steps further down these source rows will load: each block
      // loads from 16 rows at once, more than the hardware prefetcher follows.
      if (c + kPrefetchPixels < c1) {
        for (std::size_t i = 0; i < kBlockRows; ++i) {
          _mm_prefetch(reinterpret_cast<const char*>(from + i * in + kPrefetchPixels * 4),
                       _MM_HINT_T0);
        }
      }
      block(from, to, in, out, stream && LineAligned(to));
    }
  }
  CopyEdges(src, dst, rows, cols, c0, c1, stride, shift, rBlocked, cBlocked);
}

// Four source rows by four columns are transposed in registers; four such blocks down the
// source fill four destination rows with 16 pixels each.
__attribute__((target("sse2"))) void Block4x128(const std::uint8_t* from, std::uint8_t* to,
                                                std::size_t in, std::size_t out, bool stream) {
  for (std::size_t k = 0; k < kBlockRows; k += 4) {
    const std::uint8_t* s = from + k * in;
    __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(s));
    __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(s + in));
    __m128 e = _mm_loadu_ps(reinterpret_cast<const float*>(s + 2 * in));
    __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(s + 3 * in));
    _MM_TRANSPOSE4_PS(a, b, e, d);
    std::uint8_t* t = to + k * 4;
    if (stream) {
      _mm_stream_ps(reinterpret_cast<float*>(t), a);
      _mm_stream_ps(reinterpret_cast<float*>(t + out), b);
      _mm_stream_ps(reinterpret_cast<float*>(t + 2 * out), e);
      _mm_stream_ps(reinterpret_cast<float*>(t + 3 * out), d);
    } else {
      _mm_storeu_ps(reinterpret_cast<float*>(t), a);
      _mm_storeu_ps(reinterpret_cast<float*>(t + out), b);
      _mm_storeu_ps(reinterpret_cast<float*>(t + 2 * out), e);
      _mm_storeu_ps(reinterpret_cast<float*>(t + 3 * out), d);
    }
  }
}

// Eight source rows of eight pixels at from (rows in bytes apart) transposed: column j of them
// is returned in column[j].
__attribute__((target("avx2"))) inline void Transpose8x8(const std::uint8_t* from,
                                                         std::size_t in, __m256i column[8]) {
  __m256i a[8], t[8], u[8];
  for (int i = 0; i < 8; ++i) {
    a[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * in));
  }
  // Pairs of rows interleaved, then pairs of pairs: each 128-bit half then holds four rows of
  // one column, the low halves columns 0-3, the high halves columns 4-7.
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
  for (int j = 0; j < 4; ++j) {
    column[j] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x20);
    column[j + 4] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x31);
  }
}

// Two 8 x 8 blocks, one below the other in the source, fill eight destination rows with 16
// pixels each.
__attribute__((target("avx2"))) void Block4x256(const std::uint8_t* from, std::uint8_t* to,
                                                std::size_t in, std::size_t out, bool stream) {
  __m256i upper[8], lower[8];
  Transpose8x8(from, in, upper);
  Transpose8x8(from + 8 * in, in, lower);
  for (int j = 0; j < 8; ++j) {
    auto* t = reinterpret_cast<__m256i*>(to + j * out);
    if (stream) {
      _mm256_stream_si256(t, upper[j]);
      _mm256_stream_si256(t + 1, lower[j]);
    } else {
      _mm256_storeu_si256(t, upper[j]);
      _mm256_storeu_si256(t + 1, lower[j]);
    }
  }
}

// GCC 12's AVX-512 header fills the unused operand of some shuffles with a deliberately
// undefined value and then warns about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen source rows of sixteen pixels transposed in 512-bit registers: each destination row
// receives one whole register, a whole cache line.
__attribute__((target("avx512f"))) void Block4x512(const std::uint8_t* from, std::uint8_t* to,
                                                   std::size_t in, std::size_t out,
                                                   bool stream) {
  __m512i a[16], t[16], u[16], v[16];
  for (int i = 0; i < 16; ++i) a[i] = _mm512_loadu_si512(from + i * in);

  // Pairs of rows interleaved, then pairs of pairs: each 128-bit lane L of u[4k + m] then holds
  // column 4L + m of rows 4k to 4k + 3.
  for (int i = 0; i < 16; i += 2) {
    t[i] = _mm512_unpacklo_epi32(a[i], a[i + 1]);
    t[i + 1] = _mm512_unpackhi_epi32(a[i], a[i + 1]);
  }
  for (int i = 0; i < 16; i += 4) {
    u[i] = _mm512_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm512_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm512_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm512_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  // Lanes gathered across the groups of rows: v[m] and v[4 + m] take the even and the odd
  // lanes of rows 0-7, v[8 + m] and v[12 + m] those of rows 8-15; a last gathering puts the four
  // lanes of each column side by side.
  for (int m = 0; m < 4; ++m) {
    v[m] = _mm512_shuffle_i32x4(u[m], u[4 + m], 0x88);
    v[4 + m] = _mm512_shuffle_i32x4(u[m], u[4 + m], 0xDD);
    v[8 + m] = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0x88);
    v[12 + m] = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0xDD);
  }
  for (int m = 0; m < 4; ++m) {
    const __m512i column[4] = {_mm512_shuffle_i32x4(v[m], v[8 + m], 0x88),
                               _mm512_shuffle_i32x4(v[4 + m], v[12 + m], 0x88),
                               _mm512_shuffle_i32x4(v[m], v[8 + m], 0xDD),
                               _mm512_shuffle_i32x4(v[4 + m], v[12 + m], 0xDD)};
    for (int l = 0; l < 4; ++l) {
      auto* line = reinterpret_cast<__m512i*>(to + (4 * l + m) * out);
      if (stream) {
        _mm512_stream_si512(line, column[l]);
      } else {
        _mm512_storeu_si512(line, column[l]);
      }
    }
  }
}

#pragma GCC diagnostic pop

}  // namespace

__attribute__((target("sse2"))) void Pixels4x128(const std::uint8_t* src, std::uint8_t* dst,
                                                 std::size_t rows, std::size_t cols,
                                                 std::size_t c0, std::size_t c1,
                                                 std::size_t stride, std::size_t shift) {
  WalkBlocks<4>(src, dst, rows, cols, c0, c1, stride, shift, Block4x128);
  _mm_sfence();
}

__attribute__((target("avx2"))) void Pixels4x256(const std::uint8_t* src, std::uint8_t* dst,
                                                 std::size_t rows, std::size_t cols,
                                                 std::size_t c0, std::size_t c1,
                                                 std::size_t stride, std::size_t shift) {
  WalkBlocks<8>(src, dst, rows, cols, c0, c1, stride, shift, Block4x256);
  _mm_sfence();
}

__attribute__((target("avx512f"))) void Pixels4x512(const std::uint8_t* src, std::uint8_t* dst,
                                                    std::size_t rows, std::size_t cols,
                                                    std::size_t c0, std::size_t c1,
                                                    std::size_t stride, std::size_t shift) {
  WalkBlocks<16>(src, dst, rows, cols, c0, c1, stride, shift, Block4x512);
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
