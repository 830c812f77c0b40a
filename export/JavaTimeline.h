#pragma once
// The timeline as the body of a Java array declaration: per row, per cell, the cell's animation
// index and its transform.
#include <filesystem>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporter {

// False when the file cannot be created.
bool WriteJavaTimeline(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                       const std::filesystem::path& path);

}  // namespace exporter
