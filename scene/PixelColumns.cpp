/*
 * Converts pixels between row order and column order through one transpose routine, to which both
 * public conversions map with different strides and offsets. Transpose picks a vector routine by
 * kernel and pixel size, otherwise a strip loop. BestPixelKernel probes the processor once for the
 * overloads that take no kernel.
 */
#include "scene/PixelColumns.h"

#include <algorithm>
#include <cstring>

#include "scene/PixelTranspose.h"

namespace scene {

namespace {

// Columns of the source handled together: their source bytes in one row share a cache line or
// two, and as many destination rows are written side by side.
constexpr std::size_t kStrip = 16;

// The plain loop, one pixel at a time: dst[(c - c0) * stride + shift + r] = src[r * cols + c]
// for c in [c0, c1), elements of Size bytes (Size 0: elem bytes given at run time).
template <std::size_t Size>
void TransposeStrips(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows,
                     std::size_t cols, std::size_t elem, std::size_t c0, std::size_t c1,
                     std::size_t stride, std::size_t shift) {
  // A fixed Size replaces the passed elem, so memcpy gets a constant length the compiler can
  // inline; Size 0 keeps elem.
  if constexpr (Size != 0) elem = Size;
  // Strips of kStrip columns, each swept over every row: c0 0 and c1 40 give [0,16), [16,32) and
  // [32,40).
  for (std::size_t s0 = c0; s0 < c1; s0 += kStrip) {
    const std::size_t s1 = std::min(c1, s0 + kStrip);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* s = src + (r * cols + s0) * elem;
      for (std::size_t c = s0; c < s1; ++c, s += elem) {
        std::memcpy(dst + ((c - c0) * stride + shift + r) * elem, s, elem);
      }
    }
  }
}

void Transpose(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
               std::size_t elem, std::size_t c0, std::size_t c1, std::size_t stride,
               std::size_t shift, PixelKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  // Checks run from widest down, because the later tests would also accept Vector512; 4-byte
  // pixels under Vector256 take the second check, under Vector128 the third.
  if (kernel == PixelKernel::Vector512 && elem == 4) {
    return transpose::Pixels4x512(src, dst, rows, cols, c0, c1, stride, shift);
  }
  if (kernel != PixelKernel::Plain && kernel != PixelKernel::Vector128 && elem == 4) {
    return transpose::Pixels4x256(src, dst, rows, cols, c0, c1, stride, shift);
  }
  if (kernel != PixelKernel::Plain && elem == 4) {
    return transpose::Pixels4x128(src, dst, rows, cols, c0, c1, stride, shift);
  }
  // Any vector kernel takes the 3-byte routine, since PixelKernelSupported requires SSSE3 for each
  // of them.
  if (kernel != PixelKernel::Plain && elem == 3) {
    return transpose::Pixels3x128(src, dst, rows, cols, c0, c1, stride, shift);
  }
#else
  (void)kernel;
#endif
  // Reached for the plain kernel, other processors, and pixel sizes with no vector routine, such
  // as 2 bytes.
  switch (elem) {
    case 1: TransposeStrips<1>(src, dst, rows, cols, 1, c0, c1, stride, shift); break;
    case 2: TransposeStrips<2>(src, dst, rows, cols, 2, c0, c1, stride, shift); break;
    case 3: TransposeStrips<3>(src, dst, rows, cols, 3, c0, c1, stride, shift); break;
    case 4: TransposeStrips<4>(src, dst, rows, cols, 4, c0, c1, stride, shift); break;
    default: TransposeStrips<0>(src, dst, rows, cols, elem, c0, c1, stride, shift); break;
  }
}

}  // namespace

bool PixelKernelSupported(PixelKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  // Fills in the feature data that the __builtin_cpu_supports queries below read.
  __builtin_cpu_init();
  switch (kernel) {
    case PixelKernel::Plain: return true;
    case PixelKernel::Vector128: return __builtin_cpu_supports("ssse3");
    case PixelKernel::Vector256:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
    case PixelKernel::Vector512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") &&
             __builtin_cpu_supports("ssse3");
  }
  // Reached only by a value outside the enumerators.
  return false;
#else
  return kernel == PixelKernel::Plain;
#endif
}

PixelKernel BestPixelKernel() {
  // A static local is initialized once, so the processor is probed only on the first call, even
  // across threads.
  static const PixelKernel best = [] {
    if (PixelKernelSupported(PixelKernel::Vector512)) return PixelKernel::Vector512;
    if (PixelKernelSupported(PixelKernel::Vector256)) return PixelKernel::Vector256;
    if (PixelKernelSupported(PixelKernel::Vector128)) return PixelKernel::Vector128;
    return PixelKernel::Plain;
  }();
  return best;
}

void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1,
                   PixelKernel kernel) {
  // Image rows are source rows, and stride height lays columns end to end: width 5, height 3, x0 2
  // sends row 1, x 3 to index (3 - 2) * 3 + 1 = 4.
  Transpose(rows, columns, height, width, channels, x0, x1, height, 0, kernel);
}

void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1) {
  RowsToColumns(rows, columns, width, height, channels, x0, x1, BestPixelKernel());
}

void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1,
                   PixelKernel kernel) {
  // Each stored column is a source row of height pixels, and stride width with shift x0 puts pixel
  // y of stored column r at y * width + x0 + r: width 5, x0 2, column 1, y 2 gives 13.
  Transpose(columns, rows, x1 - x0, height, channels, 0, height, width, x0, kernel);
}

void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1) {
  ColumnsToRows(columns, rows, width, height, channels, x0, x1, BestPixelKernel());
}

}  // namespace scene
