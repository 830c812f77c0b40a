#include "import/Normals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace importer {

namespace {

using scene::Float3;

Float3 Subtract(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Float3 Cross(Float3 a, Float3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector stays zero.
inline Float3 Normalize(Float3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {};
  // The three divisions as one vector division: each lane is rounded exactly as alone.
  using Lanes = float __attribute__((vector_size(16)));
  const Lanes q = Lanes{v.x, v.y, v.z, 1.0f} / length;
  return {q[0], q[1], q[2]};
}

// Faces at one vertex beyond which its corners keep no face list.
constexpr std::size_t kListedFaces = 64;

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A vertex and a face normal, bit for bit.
struct SharedNormal {
  std::int32_t vertex;
  std::uint32_t x, y, z;
  bool operator==(const SharedNormal&) const = default;
};

struct SharedNormalHash {
  std::size_t operator()(const SharedNormal& s) const {
    std::uint64_t h = static_cast<std::uint32_t>(s.vertex);
    for (const std::uint32_t part : {s.x, s.y, s.z}) h = (h ^ part) * 0x100000001b3ull;
    return static_cast<std::size_t>(h);
  }
};

bool InRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

void ComputeNormals(scene::CModel& model) {
  // Radians, computed in double and kept as float.
  const float threshold = static_cast<float>(static_cast<double>(model.m_facet) *
                                             0.017453292519943295);
  const FacetAngle facet(threshold);
  const std::size_t vertexCount = model.m_vertices.size();
  auto& vertexFaces = model.m_vertexFaces;
  vertexFaces.resize(vertexCount);
  for (auto& entry : vertexFaces) entry.faces.clear();
  const auto faceCount = static_cast<std::int32_t>(model.m_faces.size());
  // Faces are large and a model holds many, so the work takes two passes over them. The face
  // normals are also kept side by side, where the second pass looks them up for every
  // neighbour of every corner.
  std::vector<Float3> normals(static_cast<std::size_t>(faceCount));

  // First: each face joins the lists of its vertices, gets its corners and its normal (faces of
  // fewer than three corners, or naming a vertex that is not there, keep the normal they have).
  for (std::int32_t i = 0; i < faceCount; ++i) {
    auto& face = model.m_faces[i];
    const auto& idx = face.m_indices;
    for (const std::int32_t v : idx) {
      if (InRange(v, vertexCount)) vertexFaces[v].faces.push_back(i);
    }
    face.m_corners.resize(idx.size());
    for (auto& corner : face.m_corners) corner.faces.clear();
    if (idx.size() >= 3 && InRange(idx[0], vertexCount) && InRange(idx[1], vertexCount) &&
        InRange(idx[2], vertexCount)) {
      const Float3 p0 = model.m_vertices[idx[0]];
      const Float3 p1 = model.m_vertices[idx[1]];
      const Float3 p2 = model.m_vertices[idx[2]];
      face.m_normal = Normalize(Cross(Subtract(p0, p1), Subtract(p0, p2)));
    }
    normals[static_cast<std::size_t>(i)] = face.m_normal;
  }

  // Second: each corner's list of the faces that meet smoothly at its vertex (the face itself
  // always among them), and its normal, the normalized sum of theirs in list order (a zero sum
  // stays zero). A corner naming a vertex that is not there has no faces and a zero normal.
  // At a vertex of more than kListedFaces faces the corners keep no list: the lists of all its
  // corners together would grow with the square of its faces (a fan of thousands of triangles).
  // There the faces of one normal, which gather the same faces wherever that normal meets
  // itself, have their sum made once.
  std::unordered_map<SharedNormal, Float3, SharedNormalHash> shared;
  for (std::int32_t i = 0; i < faceCount; ++i) {
    auto& face = model.m_faces[i];
    const Float3 normal = normals[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < face.m_indices.size(); ++k) {
      const std::int32_t v = face.m_indices[k];
      auto& corner = face.m_corners[k];
      Float3 sum{};
      if (InRange(v, vertexCount)) {
        const auto& around = vertexFaces[v].faces;
        const bool listed = around.size() <= kListedFaces;
        const SharedNormal key{v, Bits(normal.x), Bits(normal.y), Bits(normal.z)};
        const bool sharable = !listed && facet.Meets(Dot(normal, normal));
        const auto found = sharable ? shared.find(key) : shared.end();
        if (found != shared.end()) {
          sum = found->second;
        } else {
          if (listed) corner.faces.reserve(around.size());
          for (const std::int32_t m : around) {
            const Float3 n = normals[static_cast<std::size_t>(m)];
            if (m == i || facet.Meets(Dot(normal, n))) {
              if (listed) corner.faces.push_back(m);
              sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
            }
          }
          if (sharable) shared.emplace(key, sum);
        }
      }
      corner.normal = Normalize(sum);
    }
  }
}

FacetAngle::FacetAngle(float threshold)
    : threshold_(threshold),
      above_(std::cos(static_cast<double>(threshold)) + 1e-5),
      below_(std::cos(static_cast<double>(threshold)) - 1e-5),
      quick_(threshold >= 0.0f && threshold <= 3.0f) {}

bool FacetAngle::MeetsByAngle(float dot) const { return threshold_ > std::acos(dot); }

}  // namespace importer
