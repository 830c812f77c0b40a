/*
 * Turns one image row of 1 to 4 channels into BGRA bytes. ConvertRowToBgra picks a kernel:
 * Vector256 and Vector512 go to Convert256, Vector128 to Convert128, and anything else (other
 * kernels, channel counts outside 1 to 4, non-x86 builds) to ConvertPlain. Convert256 handles only
 * four-channel rows itself and hands the rest to Convert128. Each vector routine converts whole
 * blocks and passes the leftover pixels to ConvertPlain, so every path writes the same bytes.
 */
#include "import/TextureRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace importer {

namespace {

// The source steps by channels bytes and the destination by 4. For example, a three-channel pixel
// (10, 20, 30) is written as 30, 20, 10, 255. The default case covers four channels.
void ConvertPlain(const std::uint8_t* from, std::uint8_t* to, std::size_t width, int channels) {
  for (std::size_t x = 0; x < width; ++x, from += channels, to += 4) {
    switch (channels) {
      case 1:
        // A grey byte fills all three colour bytes.
        to[0] = to[1] = to[2] = from[0];
        to[3] = 255;
        break;
      case 2:
        to[0] = to[1] = to[2] = from[0];
        to[3] = from[1];
        break;
      case 3:
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
        to[3] = 255;
        break;
      default:
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
        to[3] = from[3];
        break;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: their bytes are loaded into one register, put in BGRA order by a byte
// shuffle (a lane of -1 gives 0), and images without alpha get 255 in every alpha byte. Loads
// cover exactly four pixels except for three channels, which loads 16 bytes for 12 and so stops
// while those 4 extra bytes would leave the row. The rest go through the plain loop.
__attribute__((target("ssse3"))) void Convert128(const std::uint8_t* from, std::uint8_t* to,
                                                 std::size_t width, int channels) {
  const std::size_t bytes = width * static_cast<std::size_t>(channels);
  std::size_t x = 0;
  // Within each 32-bit pixel, 0xFF000000 sets the fourth byte, which is alpha. Or-ing it in works
  // because the shuffle wrote 0 to those bytes through its -1 lanes.
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  switch (channels) {
    case 1: {
      // Grey byte k goes to lanes 4k to 4k+2. Exactly 4 source bytes are read through memcpy.
      const __m128i order = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
      for (; x + 4 <= width; x += 4) {
        std::int32_t four;
        std::memcpy(&four, from + x, 4);
        const __m128i v = _mm_or_si128(_mm_shuffle_epi8(_mm_cvtsi32_si128(four), order), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4), v);
      }
      break;
    }
    case 2: {
      // Eight bytes hold four grey-alpha pairs. Alpha is copied through, so no opaque mask is
      // needed.
      const __m128i order = _mm_setr_epi8(0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7);
      for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4), _mm_shuffle_epi8(v, order));
      }
      break;
    }
    case 3: {
      const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
      // With width 8 there are 24 bytes. At x=0 the load needs 16 bytes, and 16 <= 24, so it runs.
      // At x=4 it would need 28 bytes, so it stops and pixels 4 to 7 go to the plain loop. A row
      // of width 4 is converted entirely by the plain loop.
      for (; x + 4 <= width && x * 3 + 16 <= bytes; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4),
                         _mm_or_si128(_mm_shuffle_epi8(v, order), opaque));
      }
      break;
    }
    default: {
      // Bytes 0 and 2 of each pixel swap places, and alpha stays where it is.
      const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
      for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x * 4), _mm_shuffle_epi8(v, order));
      }
      break;
    }
  }
  // The pixels left over, fewer than one block, or more for three channels.
  ConvertPlain(from + x * static_cast<std::size_t>(channels), to + x * 4, width - x, channels);
}

// Four-channel rows eight pixels a step in 256-bit registers; other rows as above.
__attribute__((target("avx2,ssse3"))) void Convert256(const std::uint8_t* from,
                                                      std::uint8_t* to, std::size_t width,
                                                      int channels) {
  // Only four-channel rows use the 256-bit shuffle here.
  if (channels != 4) return Convert128(from, to, width, channels);
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,
                                         2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  std::size_t x = 0;
  // With width 10, pixels 0 to 7 are converted in one step and pixels 8 and 9 go to ConvertPlain.
  for (; x + 8 <= width; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x * 4), _mm256_shuffle_epi8(v, order));
  }
  ConvertPlain(from + x * 4, to + x * 4, width - x, 4);
}
#endif

}  // namespace

void ConvertRowToBgra(const std::uint8_t* from, std::uint8_t* to, std::size_t width,
                      int channels, scene::PixelKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  if (channels >= 1 && channels <= 4) {
    // Vector512 is served by the 256-bit routine.
    if (kernel == scene::PixelKernel::Vector256 || kernel == scene::PixelKernel::Vector512) {
      return Convert256(from, to, width, channels);
    }
    if (kernel == scene::PixelKernel::Vector128) return Convert128(from, to, width, channels);
  }
#else
  (void)kernel;
#endif
  ConvertPlain(from, to, width, channels);
}

}  // namespace importer
