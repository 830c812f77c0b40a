#pragma once
// Pixels are stored column by column (for each x, for each y from the top, each channel) while
// memory holds them row by row. These convert between the two orders at memory speed.
#include <cstddef>
#include <cstdint>

namespace scene {

// How a conversion runs: the plain per-pixel loop every processor has, or vector versions that
// use 128-bit (SSE2, SSSE3), 256-bit (AVX2) or, for 4-byte pixels, 512-bit (AVX-512F) registers
// (other pixel sizes run the 256-bit code there). All give the same bytes; the plain loop is the
// reference the others are checked against.
enum class PixelKernel { Plain, Vector128, Vector256, Vector512 };

// Whether this processor can run the kernel.
bool PixelKernelSupported(PixelKernel kernel);
// The fastest kernel this processor runs; the conversions below use it unless told otherwise.
PixelKernel BestPixelKernel();

// rows: width x height pixels of channels bytes, row-major. Writes columns x0 to x1 - 1, each
// height pixels long, one after the other into columns.
void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1);
void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1,
                   PixelKernel kernel);

// columns: columns x0 to x1 - 1 of the image, each height pixels long, one after the other.
// Fills those columns of rows, the whole width x height image row-major.
void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1);
void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels, std::size_t x0, std::size_t x1,
                   PixelKernel kernel);

}  // namespace scene
