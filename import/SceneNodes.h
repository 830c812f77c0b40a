#pragma once
// The node hierarchy of a scene file and the matrices that place it: the file's units and axes
// turned into the model's, the hierarchy flattened parents first, local matrices combined into
// global ones, and matrices stored the way the renderer takes them.
#include <assimp/scene.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Types.h"

namespace importer::scenefile {

// Column-vector matrices, as Assimp keeps them.
using Matrix = aiMatrix4x4;

// The file's units. Assimp hands every format over right-handed with y up (it turns PMX files,
// which are left-handed, itself).
struct Conversion {
  float metresPerUnit = 1.0f;
};
// extension: the file's, in small letters.
Conversion ConversionOf(const std::string& extension, const aiScene& scene);

// The matrix taking the file's coordinates to the model's: a uniform scale (the axes stay).
Matrix ConversionMatrix(const Conversion& c);

// A column-vector matrix stored as the renderer takes it: row vectors, translation in the
// fourth row.
scene::Float4x4 Stored(const Matrix& a);

bool Finite(const Matrix& a);

// The hierarchy as a list, parents before children.
struct FlatNode {
  const aiNode* node;
  std::int32_t parent;
};

// Throws TooLarge when the hierarchy holds more than limit nodes.
std::vector<FlatNode> Flatten(const aiNode* root, std::uint64_t limit);

// globals[i] := globals[parent] × locals[i], parents first.
void Globals(const std::vector<FlatNode>& nodes, const std::vector<Matrix>& locals,
             std::vector<Matrix>& globals);

}  // namespace importer::scenefile
