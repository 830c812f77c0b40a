#pragma once
// Loading a large image stored column by column while it is read: each step of columns read
// from the file is turned into rows on two threads, one of which reads the next step meanwhile,
// so that the file read and the pixel conversion overlap.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace scene {

// Fills exactly size bytes at to with the next stored bytes, or throws.
using ReadBytes = std::function<void(std::uint8_t* to, std::size_t size)>;

// Reads width columns of height pixels of channels bytes, step columns at a time, through read
// and writes them into rows (width x height pixels, row-major). The bytes are those the
// one-threaded ColumnsToRows would write. When read throws, the helper thread is stopped first
// and the exception passes on; rows then holds part of the image.
void LoadColumnsToRows(const ReadBytes& read, std::uint8_t* rows, std::size_t width,
                       std::size_t height, std::size_t channels, std::size_t step);

}  // namespace scene
