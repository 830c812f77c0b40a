// Pixel order conversion: column-major file order against row-major memory, taken a few columns
// at a time as the archive does, against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ByteBuffer.h"
#include "scene/PixelColumns.h"

namespace {

struct Shape {
  std::size_t width, height, channels, step;
};

std::vector<std::uint8_t> Image(const Shape& s) {
  std::vector<std::uint8_t> rows(s.width * s.height * s.channels);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
  return rows;
}

// Sizes off and on the tile and register-block edges, every channel count, and column steps of
// one, several and all columns.
const Shape kShapes[] = {
    {1, 1, 4, 1},    {5, 3, 4, 2},    {64, 64, 4, 64}, {67, 130, 4, 5}, {130, 67, 4, 64},
    {128, 256, 4, 7}, {3, 7, 3, 1},   {130, 5, 1, 9},  {9, 66, 2, 4},   {33, 17, 5, 33},
};

TEST(PixelColumns, RoundTripMatchesPerPixelOrder) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << " step "
                                    << s.step);
    const auto rows = Image(s);
    std::vector<std::uint8_t> expected(rows.size());
    for (std::size_t x = 0; x < s.width; ++x) {
      for (std::size_t y = 0; y < s.height; ++y) {
        for (std::size_t c = 0; c < s.channels; ++c) {
          expected[(x * s.height + y) * s.channels + c] = rows[(y * s.width + x) * s.channels + c];
        }
      }
    }
    const std::size_t column = s.height * s.channels;
    std::vector<std::uint8_t> columns(rows.size());
    for (std::size_t x0 = 0; x0 < s.width; x0 += s.step) {
      const std::size_t x1 = std::min(s.width, x0 + s.step);
      scene::RowsToColumns(rows.data(), columns.data() + x0 * column, s.width, s.height,
                           s.channels, x0, x1);
    }
    EXPECT_EQ(columns, expected);
    std::vector<std::uint8_t> back(rows.size(), 0);
    for (std::size_t x0 = 0; x0 < s.width; x0 += s.step) {
      const std::size_t x1 = std::min(s.width, x0 + s.step);
      scene::ColumnsToRows(columns.data() + x0 * column, back.data(), s.width, s.height,
                           s.channels, x0, x1);
    }
    EXPECT_EQ(back, rows);
  }
}

// Every vector kernel the processor runs gives the plain loop's bytes, both ways, on sizes below,
// on and just past the register blocks (4 and 8 pixels), odd sizes whose loads come near the
// end of the source, every channel count and column steps that leave short last pieces.
TEST(PixelColumns, VectorKernelsMatchThePlainLoop) {
  const std::size_t sizes[] = {1, 3, 4, 5, 7, 8, 9, 13, 16, 17, 31, 33, 64, 65};
  for (const auto kernel : {scene::PixelKernel::Vector128, scene::PixelKernel::Vector256,
                            scene::PixelKernel::Vector512}) {
    if (!scene::PixelKernelSupported(kernel)) continue;
    for (std::size_t channels = 1; channels <= 5; ++channels) {
      for (const std::size_t width : sizes) {
        for (const std::size_t height : sizes) {
          for (const std::size_t step : {std::size_t{1}, std::size_t{5}, std::size_t{8}, width}) {
            SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << " "
                                            << width << "x" << height << "x" << channels
                                            << " step " << step);
            const Shape s{width, height, channels, step};
            const auto rows = Image(s);
            const std::size_t column = height * channels;
            // Each piece goes into a buffer of its own size, so reading past it is caught by
            // the sanitizers.
            std::vector<std::uint8_t> plain(rows.size(), 0xA5), vector(rows.size(), 0xA5);
            std::vector<std::uint8_t> backPlain(rows.size(), 0x5A), backVector(rows.size(), 0x5A);
            for (std::size_t x0 = 0; x0 < width; x0 += step) {
              const std::size_t x1 = std::min(width, x0 + step);
              scene::RowsToColumns(rows.data(), plain.data() + x0 * column, width, height,
                                   channels, x0, x1, scene::PixelKernel::Plain);
              std::vector<std::uint8_t> piece((x1 - x0) * column);
              scene::RowsToColumns(rows.data(), piece.data(), width, height, channels, x0, x1,
                                   kernel);
              std::copy(piece.begin(), piece.end(), vector.begin() + x0 * column);
              scene::ColumnsToRows(piece.data(), backVector.data(), width, height, channels, x0,
                                   x1, kernel);
              scene::ColumnsToRows(piece.data(), backPlain.data(), width, height, channels, x0,
                                   x1, scene::PixelKernel::Plain);
            }
            ASSERT_EQ(vector, plain);
            ASSERT_EQ(backVector, backPlain);
            ASSERT_EQ(backVector, rows);
          }
        }
      }
    }
  }
}

// Destinations as large as a big texture are written with streaming stores where whole aligned
// lines allow, and with ordinary stores where they do not: a destination starting on a cache
// line and one starting a pixel past it, both ways, every kernel against the plain loop.
TEST(PixelColumns, LargeDestinationsOnAndOffCacheLines) {
  constexpr std::size_t width = 1024, height = 2048, channels = 4;
  constexpr std::size_t bytes = width * height * channels, column = height * channels;
  const auto rows = Image({width, height, channels, width});
  std::vector<std::uint8_t> columns(bytes), expected(bytes);
  scene::RowsToColumns(rows.data(), expected.data(), width, height, channels, 0, width,
                       scene::PixelKernel::Plain);
  // Bulk buffers start on a 2 MiB boundary.
  platform::ByteBuffer buffer(bytes + 64);
  for (const auto kernel : {scene::PixelKernel::Vector128, scene::PixelKernel::Vector256,
                            scene::PixelKernel::Vector512}) {
    if (!scene::PixelKernelSupported(kernel)) continue;
    for (const std::size_t offset : {std::size_t{0}, std::size_t{4}}) {
      SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << " offset "
                                      << offset);
      std::uint8_t* to = buffer.data() + offset;
      std::fill(buffer.begin(), buffer.end(), 0xA5);
      scene::RowsToColumns(rows.data(), to, width, height, channels, 0, width, kernel);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), to));
      // In the archive's pieces of whole columns, each piece filling the whole destination's
      // share of its columns.
      std::fill(buffer.begin(), buffer.end(), 0x5A);
      const std::size_t step = 64;
      for (std::size_t x0 = 0; x0 < width; x0 += step) {
        scene::ColumnsToRows(expected.data() + x0 * column, to, width, height, channels, x0,
                             x0 + step, kernel);
      }
      ASSERT_TRUE(std::equal(rows.begin(), rows.end(), to));
      EXPECT_EQ(buffer[bytes + offset], 0x5A);  // nothing written past the image
    }
  }
}

TEST(PixelColumns, ThePlainLoopIsAlwaysThere) {
  EXPECT_TRUE(scene::PixelKernelSupported(scene::PixelKernel::Plain));
  EXPECT_TRUE(scene::PixelKernelSupported(scene::BestPixelKernel()));
}

}  // namespace
