#pragma once
// Which model files the suite reads, by extension: its own MQO text models (.mqo, .mrba) and the
// scene formats read through Assimp (.gltf, .glb, .vrm, .fbx, .obj, .dae, .pmx).
#include <filesystem>

namespace importer {

// True when the file's extension (any letter case) is one the MQO reader takes: mqo, mrba.
bool IsMqoFileName(const std::filesystem::path& file);

// True when the file's extension (any letter case) is one of the scene formats.
bool IsSceneFileName(const std::filesystem::path& file);

// Either of the two.
bool IsModelFileName(const std::filesystem::path& file);

}  // namespace importer
