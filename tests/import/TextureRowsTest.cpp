// Image rows turned into BGRA: every vector kernel the processor runs against the plain loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/TextureRows.h"

namespace importer {
namespace {

TEST(ConvertRowToBgra, PlainLoopGivesTheDocumentedBytes) {
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 40, 4, 5, 6, 0};
  std::vector<std::uint8_t> out(8);
  ConvertRowToBgra(rgba.data(), out.data(), 2, 4, scene::PixelKernel::Plain);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{3, 2, 1, 40, 6, 5, 4, 0}));
  ConvertRowToBgra(rgba.data(), out.data(), 2, 3, scene::PixelKernel::Plain);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{3, 2, 1, 255, 5, 4, 40, 255}));
  ConvertRowToBgra(rgba.data(), out.data(), 2, 2, scene::PixelKernel::Plain);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 2, 3, 3, 3, 40}));
  ConvertRowToBgra(rgba.data(), out.data(), 2, 1, scene::PixelKernel::Plain);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 255, 2, 2, 2, 255}));
}

// Widths below, on and past the 4- and 8-pixel steps; each row sits in a buffer of exactly its
// size, so a load past its end is caught by the sanitizers, and the bytes after the converted
// row must stay untouched.
TEST(ConvertRowToBgra, VectorKernelsMatchThePlainLoop) {
  for (const auto kernel : {scene::PixelKernel::Vector128, scene::PixelKernel::Vector256,
                            scene::PixelKernel::Vector512}) {
    if (!scene::PixelKernelSupported(kernel)) continue;
    for (int channels = 1; channels <= 4; ++channels) {
      for (std::size_t width = 0; width <= 41; ++width) {
        SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << " width "
                                        << width << " channels " << channels);
        std::vector<std::uint8_t> row(width * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < row.size(); ++i) {
          row[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        std::vector<std::uint8_t> plain(width * 4 + 8, 0xEE), vector(width * 4 + 8, 0xEE);
        ConvertRowToBgra(row.data(), plain.data(), width, channels, scene::PixelKernel::Plain);
        ConvertRowToBgra(row.data(), vector.data(), width, channels, kernel);
        ASSERT_EQ(vector, plain);
      }
    }
  }
}

}  // namespace
}  // namespace importer
