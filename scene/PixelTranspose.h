#pragma once
// The vector transposes behind the pixel order conversions. Each writes
// dst[(c - c0) * stride + shift + r] = src[r * cols + c] for every row r below rows and column c
// in [c0, c1), one element being a pixel of the named size; src holds exactly rows x cols
// elements and is never read past its end. Only call them where PixelKernelSupported says the
// processor has the instructions.
#include <cstddef>
#include <cstdint>

namespace scene::transpose {

// 4-byte pixels, 4 x 4 blocks in registers (SSE2).
void Pixels4x128(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                 std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift);
// 4-byte pixels, 8 x 8 blocks in registers (AVX2).
void Pixels4x256(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                 std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift);
// 4-byte pixels, 16 x 16 blocks in registers (AVX-512F).
void Pixels4x512(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                 std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift);
// 3-byte pixels, 4 x 4 blocks spread to 32-bit lanes and packed back by byte shuffles (SSSE3).
void Pixels3x128(const std::uint8_t* src, std::uint8_t* dst, std::size_t rows, std::size_t cols,
                 std::size_t c0, std::size_t c1, std::size_t stride, std::size_t shift);

}  // namespace scene::transpose
