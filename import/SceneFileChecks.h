#pragma once
// A scene file looked at before Assimp reads it, then read: Assimp's readers trust much of what
// a file says, so the formats whose faults are known to take it down are walked first and refused
// with a reason (a glTF document that is not JSON or whose skins it cannot follow, a PMX file
// whose counts and indices do not hold).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/SceneFileReader.h"

namespace importer::scenefile {

// Whether a glTF document (its JSON) can be handed to Assimp; reason says why not. binBytes: the
// length of a binary file's binary chunk (the largest value for a text document); mostElements:
// the most elements an accessor may have.
bool CheckGltfJson(std::string_view json, std::string& reason, std::uint64_t binBytes,
                   std::uint64_t mostElements);

// The JSON of a binary glTF file: the first chunk after the 12-byte header; empty when there is
// none. And the length of the binary chunk after it (0 when there is none).
std::string_view GlbJson(const std::vector<char>& bytes);
std::uint64_t GlbBinBytes(const std::vector<char>& bytes);

// Reads the file with the importer (which has its folder-bound file access already) once its
// checks pass; extension (small letters) says its format. A VRM avatar is binary glTF under its
// own extension, which Assimp does not know by name. bytes keeps what was read into memory;
// reason receives why nothing was read. Throws TooLarge when what Assimp would make of the file
// passes the limits.
const aiScene* ReadCheckedScene(Assimp::Importer& importer, const std::filesystem::path& file,
                                const std::string& extension, unsigned steps,
                                const SceneFileLimits& limits, std::vector<char>& bytes,
                                std::string& reason);

}  // namespace importer::scenefile
