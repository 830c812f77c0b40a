#pragma once
// How many bytes a read of a model file takes in: the file itself and, for a glTF document, the
// buffer and image files its "uri" entries name beside it. The read's budgets grow with it.
#include <cstdint>
#include <filesystem>

namespace importer {

// The size of the file plus, for a .gltf document, the sizes of the distinct regular files inside
// its folder that its "uri" strings name (data: addresses are inside the document already).
// Looks only at the document's bytes (no JSON parser runs over them); 0 for a file that cannot
// be read.
std::uint64_t ModelInputBytes(const std::filesystem::path& file);

}  // namespace importer
