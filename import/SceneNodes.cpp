#include "import/SceneNodes.h"

#include <cmath>

#include "import/SceneConversion.h"

namespace importer::scenefile {

namespace {

// One MMD unit in metres.
constexpr float kPmxMetresPerUnit = 0.08f;

constexpr std::uint64_t kUncounted = ~std::uint64_t{0};
// What a model keeps for each face (its corners' normals and face lists among it) and for each
// vertex (position, bones, weights, the file's normal, the list of faces at it).
constexpr std::uint64_t kFaceBytes = sizeof(scene::CFace);
constexpr std::uint64_t kVertexBytes = sizeof(scene::Float3) * 2 + sizeof(scene::Float4) * 2 +
                                       sizeof(scene::CVertexFaces);

}  // namespace

Conversion ConversionOf(const std::string& extension, const aiScene& scene) {
  Conversion c;
  if (extension == "pmx") {
    c.metresPerUnit = kPmxMetresPerUnit;
  } else if (extension == "fbx") {
    // The unit scale factor counts centimetres per file unit.
    double unit = 1.0;
    if (scene.mMetaData == nullptr || !scene.mMetaData->Get("UnitScaleFactor", unit)) {
      float f = 1.0f;
      if (scene.mMetaData != nullptr && scene.mMetaData->Get("UnitScaleFactor", f)) unit = f;
    }
    if (!(unit > 0.0) || !std::isfinite(unit)) unit = 1.0;
    c.metresPerUnit = static_cast<float>(unit / 100.0);
  }
  // Collada: the importer has applied <unit meter> and the up axis to the root node.
  return c;
}

Matrix ConversionMatrix(const Conversion& c) {
  const float s = c.metresPerUnit * kModelUnitsPerMetre;
  Matrix m;
  m.a1 = s;
  m.b2 = s;
  m.c3 = s;
  return m;
}

scene::Float4x4 Stored(const Matrix& a) {
  scene::Float4x4 r;
  const float* rows = &a.a1;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[j * 4 + i] = rows[i * 4 + j];
  }
  return r;
}

bool Finite(const Matrix& a) {
  const float* v = &a.a1;
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

std::vector<FlatNode> Flatten(const aiNode* root, std::uint64_t limit) {
  std::vector<FlatNode> nodes;
  if (root == nullptr) return nodes;
  nodes.push_back({root, -1});
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const aiNode* node = nodes[i].node;
    CheckLimit("nodes", nodes.size() + node->mNumChildren, limit);
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
      if (node->mChildren[c] != nullptr) {
        nodes.push_back({node->mChildren[c], static_cast<std::int32_t>(i)});
      }
    }
  }
  return nodes;
}

void Globals(const std::vector<FlatNode>& nodes, const std::vector<Matrix>& locals,
             std::vector<Matrix>& globals) {
  globals.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    globals[i] = nodes[i].parent < 0 ? locals[i] : globals[nodes[i].parent] * locals[i];
  }
}

SceneConversion::SceneConversion(const aiScene& file, const SceneFileLimits& limits,
                                 std::filesystem::path folder, std::u16string title,
                                 const Conversion& conversion)
    : file(file),
      limits(limits),
      folder(std::move(folder)),
      title(std::move(title)),
      convert(ConversionMatrix(conversion)),
      unconvert(Matrix(convert).Inverse()) {}

void ReadNodes(SceneConversion& c) {
  c.nodes = Flatten(c.file.mRootNode, c.limits.nodes);
  c.restLocals.resize(c.nodes.size());
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    c.restLocals[i] = c.nodes[i].node->mTransformation;
    c.nodeIndex.emplace(c.nodes[i].node->mName.C_Str(), static_cast<std::int32_t>(i));
  }
  Globals(c.nodes, c.restLocals, c.restGlobals);

  // What the meshes will make, counted before anything is made for them: vertices, and faces as
  // the conversion triangulates them. A mesh placed by several nodes is made once for each.
  std::vector<std::uint64_t> meshTriangles(c.file.mNumMeshes, kUncounted);
  std::uint64_t vertices = 0, triangles = 0;
  for (const auto& flat : c.nodes) {
    for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
      const unsigned m = flat.node->mMeshes[k];
      if (m >= c.file.mNumMeshes || c.file.mMeshes[m] == nullptr) continue;
      const aiMesh& mesh = *c.file.mMeshes[m];
      if (meshTriangles[m] == kUncounted) {
        std::uint64_t count = 0;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) count += TrianglesOf(mesh.mFaces[f]);
        meshTriangles[m] = count;
      }
      vertices += mesh.mNumVertices;
      triangles += meshTriangles[m];
      CheckLimit("vertices", vertices, c.limits.vertices);
      CheckLimit("faces after triangulation", triangles, c.limits.faces);
    }
  }
  CheckMemory("faces after triangulation", triangles,
              Times(triangles, kFaceBytes) + Times(vertices, kVertexBytes), c.limits);
}

}  // namespace importer::scenefile
