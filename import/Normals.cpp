#include "import/Normals.h"

#include <cmath>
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
Float3 Normalize(Float3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length};
}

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
  {
    // Count first, so that every list is allocated once.
    std::vector<std::uint32_t> uses(vertexCount, 0);
    for (const auto& face : model.m_faces) {
      for (const std::int32_t v : face.m_indices) {
        if (InRange(v, vertexCount)) ++uses[v];
      }
    }
    for (std::size_t v = 0; v < vertexCount; ++v) vertexFaces[v].faces.reserve(uses[v]);
  }
  for (std::int32_t i = 0; i < faceCount; ++i) {
    for (const std::int32_t v : model.m_faces[i].m_indices) {
      if (InRange(v, vertexCount)) vertexFaces[v].faces.push_back(i);
    }
  }

  for (auto& face : model.m_faces) {
    face.m_corners.resize(face.m_indices.size());
    for (auto& corner : face.m_corners) corner.faces.clear();
    if (face.m_indices.size() < 3) continue;
    const auto& idx = face.m_indices;
    if (!InRange(idx[0], vertexCount) || !InRange(idx[1], vertexCount) ||
        !InRange(idx[2], vertexCount)) {
      continue;
    }
    const Float3 p0 = model.m_vertices[idx[0]];
    const Float3 p1 = model.m_vertices[idx[1]];
    const Float3 p2 = model.m_vertices[idx[2]];
    face.m_normal = Normalize(Cross(Subtract(p0, p1), Subtract(p0, p2)));
  }

  for (std::int32_t i = 0; i < faceCount; ++i) {
    auto& face = model.m_faces[i];
    const Float3 normal = face.m_normal;
    for (std::size_t k = 0; k < face.m_indices.size(); ++k) {
      const std::int32_t v = face.m_indices[k];
      if (!InRange(v, vertexCount)) continue;
      auto& list = face.m_corners[k].faces;
      list.reserve(vertexFaces[v].faces.size());
      for (const std::int32_t m : vertexFaces[v].faces) {
        if (m == i || facet.Meets(Dot(normal, model.m_faces[m].m_normal))) {
          list.push_back(m);
        }
      }
    }
  }
  AverageCornerNormals(model);
}

FacetAngle::FacetAngle(float threshold)
    : threshold_(threshold),
      cosine_(std::cos(static_cast<double>(threshold))),
      quick_(threshold >= 0.0f && threshold <= 3.0f) {}

bool FacetAngle::Meets(float dot) const {
  if (quick_ && dot <= 1.0f) {
    if (dot > cosine_ + 1e-5) return true;
    if (dot < cosine_ - 1e-5) return false;
  }
  return threshold_ > std::acos(dot);
}

void AverageCornerNormals(scene::CModel& model) {
  const std::size_t faceCount = model.m_faces.size();
  for (auto& face : model.m_faces) {
    for (auto& corner : face.m_corners) {
      Float3 sum{};
      for (const std::int32_t m : corner.faces) {
        if (!InRange(m, faceCount)) continue;
        const Float3 n = model.m_faces[m].m_normal;
        sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
      }
      corner.normal = Normalize(sum);
    }
  }
}

}  // namespace importer
