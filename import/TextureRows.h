#pragma once
// One image row turned into the device texture's BGRA row: grey images become equal blue, green
// and red, images without alpha opaque.
#include <cstddef>
#include <cstdint>

#include "scene/PixelColumns.h"

namespace importer {

// Writes width pixels of channels (1 to 4) bytes each from from as BGRA into to. The plain
// kernel converts one pixel at a time and is the reference; the vector kernels reorder bytes
// four or eight pixels at a time and never read past the row's width x channels bytes.
void ConvertRowToBgra(const std::uint8_t* from, std::uint8_t* to, std::size_t width,
                      int channels, scene::PixelKernel kernel = scene::BestPixelKernel());

}  // namespace importer
