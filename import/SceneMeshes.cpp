// The meshes of a scene file placed into one model: vertices moved by their node and the
// conversion, the file's normals, the four strongest bone weights of each vertex, and faces of
// three or four corners (longer ones cut into triangles) turned to keep their fronts.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "import/SceneConversion.h"

namespace importer::scenefile {

namespace {

// Polygons of up to this many corners become fans of triangles from their first corner. Longer
// ones become a strip going to and fro between their two sides, so that each corner belongs to
// at most four triangles: a fan of thousands of triangles would meet at its first corner, and
// the normals look at every pair of faces meeting at a vertex. Both keep the polygon's turn.
constexpr unsigned kFanCorners = 16;

struct BoneWeights {
  std::array<std::pair<float, std::int32_t>, 4> strongest{};  // (weight, bone), strongest first
  int count = 0;

  void Add(std::int32_t bone, float weight) {
    if (!(weight > 0.0f)) return;
    if (count < 4) {
      strongest[count++] = {weight, bone};
    } else if (weight > strongest[3].first) {
      strongest[3] = {weight, bone};
    } else {
      return;
    }
    std::sort(strongest.begin(), strongest.begin() + count,
              [](const auto& x, const auto& y) { return x.first > y.first; });
  }
};

std::int32_t BoneOf(SceneConversion& c, const aiBone& bone, const Matrix& meshGlobal) {
  const std::string name = bone.mName.C_Str();
  const auto found = c.boneIndex.find(name);
  if (found != c.boneIndex.end()) return found->second;
  CheckLimit("bones", c.bones.size() + 1, c.limits.bones);
  const auto node = c.nodeIndex.find(name);
  // Model space at rest back to the bone's own space: the inverse of (conversion × mesh
  // placement) first, then the file's offset matrix.
  Bone b;
  b.node = node == c.nodeIndex.end() ? -1 : node->second;
  b.inverseBind = bone.mOffsetMatrix * Matrix(meshGlobal).Inverse() * c.unconvert;
  b.name = name;
  c.bones.push_back(std::move(b));
  const auto index = static_cast<std::int32_t>(c.bones.size() - 1);
  c.boneIndex.emplace(name, index);
  return index;
}

// Where a mesh's vertices stand before any animation: for a skinned mesh, the pose it was modelled
// in, where its skeleton binds it (its first bone's node at rest times that bone's offset), so
// that a model drawn without an animation (every bone matrix the identity) shows that pose. For
// most formats that is the mesh's own node; a glTF skin binds its mesh wherever its joints are,
// whatever the mesh's node says (a skeleton scaled from centimetres, a mesh node left as it was).
// An unskinned mesh, or one whose bind cannot be inverted: its node.
Matrix Placement(const SceneConversion& c, const aiMesh& mesh, const Matrix& global) {
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = mesh.mBones[b];
    if (bone == nullptr) continue;
    const auto node = c.nodeIndex.find(bone->mName.C_Str());
    if (node == c.nodeIndex.end()) continue;
    const Matrix bind = c.restGlobals[node->second] * bone->mOffsetMatrix;
    if (Finite(bind) && bind.Determinant() != 0.0f && Finite(Matrix(bind).Inverse())) return bind;
    break;
  }
  return global;
}

void ReadMesh(SceneConversion& c, const aiMesh& mesh, const Matrix& node,
              scene::CModel& model) {
  const Matrix global = Placement(c, mesh, node);
  const Matrix place = c.convert * global;
  aiMatrix3x3 normalMatrix(place);
  normalMatrix.Inverse().Transpose();
  const auto first = static_cast<std::int64_t>(model.m_vertices.size());
  const unsigned vertices = mesh.mVertices != nullptr ? mesh.mNumVertices : 0;
  for (unsigned v = 0; v < vertices; ++v) {
    const aiVector3D p = place * mesh.mVertices[v];
    model.m_vertices.push_back({p.x, p.y, p.z});
  }
  if (c.fileNormals) {
    for (unsigned v = 0; v < vertices; ++v) {
      aiVector3D n = normalMatrix * mesh.mNormals[v];
      const float length = n.Length();
      if (length > 0.0f && std::isfinite(length)) n /= length;
      // Out of the solid in the file; into it, as the faces' own normals, for the renderer.
      c.vertexNormals.push_back({-n.x, -n.y, -n.z});
    }
  }

  std::vector<BoneWeights> weights(mesh.mNumBones > 0 ? vertices : 0);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = mesh.mBones[b];
    if (bone == nullptr) continue;
    const std::int32_t index = BoneOf(c, *bone, global);
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      if (weight.mVertexId < vertices) weights[weight.mVertexId].Add(index, weight.mWeight);
    }
  }
  for (unsigned v = 0; v < vertices; ++v) {
    if (v >= weights.size() || weights[v].count == 0) {
      model.m_vertexBones.push_back({-1, 0, 0, 0});
      model.m_vertexWeights.push_back({1, 0, 0, 0});
      continue;
    }
    const BoneWeights& w = weights[v];
    float sum = 0;
    for (int i = 0; i < w.count; ++i) sum += w.strongest[i].first;
    std::array<float, 4> bone{-1, 0, 0, 0}, weight{0, 0, 0, 0};
    for (int i = 0; i < w.count; ++i) {
      bone[i] = static_cast<float>(w.strongest[i].second);
      weight[i] = w.strongest[i].first / sum;
    }
    // Unused slots name bone 0 with weight 0, as the MQO reader leaves them.
    for (int i = w.count; i < 4; ++i) bone[i] = 0;
    model.m_vertexBones.push_back({bone[0], bone[1], bone[2], bone[3]});
    model.m_vertexWeights.push_back({weight[0], weight[1], weight[2], weight[3]});
  }

  const std::int32_t material =
      mesh.mMaterialIndex < c.materialSlot.size() ? std::max(c.materialSlot[mesh.mMaterialIndex], 0)
                                                  : 0;
  const aiVector3D* uvs = mesh.mTextureCoords[0];
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices < 3 || face.mIndices == nullptr) continue;  // points and lines
    bool valid = true;
    for (unsigned i = 0; i < face.mNumIndices; ++i) valid = valid && face.mIndices[i] < vertices;
    if (!valid) continue;
    // Faces of three or four corners as they are; longer ones cut into triangles.
    const unsigned n = face.mNumIndices;
    const unsigned pieces = n <= 4 ? 1 : n - 2;
    unsigned left = 0, right = n - 1;  // the strip's ends, for a long polygon
    for (unsigned piece = 0; piece < pieces; ++piece) {
      std::array<unsigned, 4> corners{};
      unsigned count = 3;
      if (n <= 4) {
        for (unsigned i = 0; i < n; ++i) corners[i] = face.mIndices[i];
        count = n;
      } else if (n <= kFanCorners) {
        corners = {face.mIndices[0], face.mIndices[piece + 1], face.mIndices[piece + 2], 0};
      } else if (piece % 2 == 0) {
        corners = {face.mIndices[left], face.mIndices[left + 1], face.mIndices[right], 0};
        ++left;
      } else {
        corners = {face.mIndices[left], face.mIndices[right - 1], face.mIndices[right], 0};
        --right;
      }
      // The file's fronts turn counter-clockwise, the renderer's clockwise.
      std::reverse(corners.begin(), corners.begin() + count);
      scene::CFace out;
      out.m_material = material;
      for (unsigned i = 0; i < count; ++i) {
        out.m_indices.push_back(static_cast<std::int32_t>(first + corners[i]));
        if (uvs != nullptr) {
          const aiVector3D& uv = uvs[corners[i]];
          out.m_uvs.push_back({uv.x, 1.0f - uv.y});
        }
      }
      model.m_faces.push_back(std::move(out));
    }
  }
}

}  // namespace

std::uint64_t TrianglesOf(const aiFace& face) {
  if (face.mNumIndices < 3 || face.mIndices == nullptr) return 0;
  return face.mNumIndices <= 4 ? 1 : face.mNumIndices - 2;
}

void ReadMeshes(SceneConversion& c, scene::CModel& model) {
  std::uint64_t vertexCount = 0, faceCount = 0;
  for (const auto& flat : c.nodes) {
    for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
      const unsigned m = flat.node->mMeshes[k];
      if (m >= c.file.mNumMeshes || c.file.mMeshes[m] == nullptr) continue;
      const aiMesh& mesh = *c.file.mMeshes[m];
      vertexCount += mesh.mNumVertices;
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) faceCount += TrianglesOf(mesh.mFaces[f]);
      if (mesh.mNormals == nullptr) c.fileNormals = false;
    }
  }
  model.m_vertices.reserve(vertexCount);
  model.m_vertexBones.reserve(vertexCount);
  model.m_vertexWeights.reserve(vertexCount);
  model.m_faces.reserve(faceCount);
  if (c.fileNormals) c.vertexNormals.reserve(vertexCount);

  for (std::size_t n = 0; n < c.nodes.size(); ++n) {
    const aiNode* node = c.nodes[n].node;
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
      const unsigned m = node->mMeshes[k];
      if (m >= c.file.mNumMeshes || c.file.mMeshes[m] == nullptr) continue;
      ReadMesh(c, *c.file.mMeshes[m], c.restGlobals[n], model);
    }
  }

  // The normals, wherever they are made, look at every pair of faces meeting at a vertex.
  std::vector<std::uint32_t> faces(model.m_vertices.size(), 0);
  for (const auto& face : model.m_faces) {
    for (const std::int32_t v : face.m_indices) ++faces[static_cast<std::size_t>(v)];
  }
  std::uint64_t pairs = 0;
  for (const std::uint32_t f : faces) pairs += std::uint64_t{f} * f;
  CheckLimit("faces meeting at a vertex, squared and summed over the vertices", pairs,
             c.limits.normalPairs);
}

void FileNormals(scene::CModel& model, const std::vector<scene::Float3>& normals) {
  // The faces meeting at a corner are not gathered: the file has already decided how its faces
  // meet.
  for (auto& face : model.m_faces) {
    const auto& at = face.m_indices;
    if (at.size() >= 3) {
      const scene::Float3 p0 = model.m_vertices[at[0]], p1 = model.m_vertices[at[1]],
                          p2 = model.m_vertices[at[2]];
      const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
      const float bx = p0.x - p2.x, by = p0.y - p2.y, bz = p0.z - p2.z;
      scene::Float3 n{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
      const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (length > 0.0f) n = {n.x / length, n.y / length, n.z / length};
      face.m_normal = n;
    }
    face.m_corners.resize(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      face.m_corners[k].normal = normals[static_cast<std::size_t>(at[k])];
    }
  }
}

}  // namespace importer::scenefile
