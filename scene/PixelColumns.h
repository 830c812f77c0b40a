#pragma once
// Pixels are stored column by column (for each x, for each y from the top, each channel) while
// memory holds them row by row. These convert between the two orders in cache-sized blocks.
#include <cstddef>
#include <cstdint>

namespace scene {

// rows: width x height pixels of channels bytes, row-major. columns: the same, column-major.
void RowsToColumns(const std::uint8_t* rows, std::uint8_t* columns, std::size_t width,
                   std::size_t height, std::size_t channels);
void ColumnsToRows(const std::uint8_t* columns, std::uint8_t* rows, std::size_t width,
                   std::size_t height, std::size_t channels);

}  // namespace scene
