/*
 * Turns a model's faces into per-material arrays of renderer vertices and uploads each array as a
 * vertex buffer. MakeDrawGroups makes two passes over the faces, both using the same drawn test.
 * The first pass picks each face's group, grows bone palettes, splits a group whose palette would
 * pass 36 bones, and counts vertices so each array is reserved once. The second pass makes the
 * vertices, rewrites their bones as palette slots and records whether each group is weighted to a
 * bone. UploadDrawGroups then drops empty groups and creates the buffers.
 */
#include "import/DrawLists.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/BonePose.h"

namespace importer {

namespace {

// The renderer vertex for corner k. v must already lie inside the vertex list, which the drawn
// test in MakeDrawGroups ensures. A corner without a normal or UV gets zeros, and a vertex without
// bone or weight data gets no bone (-1) at full weight.
scene::DrawVertex CornerVertex(const scene::CModel& model, const scene::CFace& face,
                               std::size_t k) {
  const std::int32_t v = face.m_indices[k];
  const scene::Float3 p = model.m_vertices[v];
  const scene::Float3 n = k < face.m_corners.size() ? face.m_corners[k].normal : scene::Float3{};
  const scene::CUV uv = k < face.m_uvs.size() ? face.m_uvs[k] : scene::CUV{};
  const scene::Float4 b = v < static_cast<std::int32_t>(model.m_vertexBones.size())
                              ? model.m_vertexBones[v]
                              : scene::Float4{-1.0f, 0.0f, 0.0f, 0.0f};
  const scene::Float4 w = v < static_cast<std::int32_t>(model.m_vertexWeights.size())
                              ? model.m_vertexWeights[v]
                              : scene::Float4{1.0f, 0.0f, 0.0f, 0.0f};
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.u, uv.v}, {b.x, b.y, b.z, b.w},
          {w.x, w.y, w.z, w.w}};
}

// A vertex's bone indices as slots of its group's palette (an empty palette keeps them).
void ToPaletteSlots(scene::DrawVertex& vertex, const std::vector<std::int32_t>& palette) {
  // Bones below -0.5 (the -1 of no bone) and non-finite ones are left alone. The others are
  // rounded and replaced by their position in the palette, or by -1 when absent. Example: with
  // palette {7, 40}, bone 40.0 becomes 1.0 and bone 3 becomes -1.
  if (palette.empty()) return;
  for (float& bone : vertex.bones) {
    if (bone < -0.5f || !std::isfinite(bone)) continue;
    const auto b = static_cast<std::int32_t>(std::lround(bone));
    const auto slot = std::find(palette.begin(), palette.end(), b);
    bone = slot == palette.end() ? -1.0f : static_cast<float>(slot - palette.begin());
  }
}

// The bones a face's corners are weighted to, each once.
void FaceBones(const scene::CModel& model, const scene::CFace& face,
               std::vector<std::int32_t>& bones) {
  // Vertices past the bone list are passed over, and a bone with zero weight is not counted, so it
  // takes no palette slot.
  bones.clear();
  for (const std::int32_t v : face.m_indices) {
    if (v < 0 || static_cast<std::size_t>(v) >= model.m_vertexBones.size()) continue;
    const scene::Float4 b = model.m_vertexBones[v];
    const scene::Float4 w = static_cast<std::size_t>(v) < model.m_vertexWeights.size()
                                ? model.m_vertexWeights[v]
                                : scene::Float4{1.0f, 0.0f, 0.0f, 0.0f};
    for (const auto& [bone, weight] : {std::pair{b.x, w.x}, std::pair{b.y, w.y},
                                       std::pair{b.z, w.z}, std::pair{b.w, w.w}}) {
      if (bone < -0.5f || weight == 0.0f || !std::isfinite(bone)) continue;
      const auto index = static_cast<std::int32_t>(std::lround(bone));
      if (std::find(bones.begin(), bones.end(), index) == bones.end()) bones.push_back(index);
    }
  }
}

// Whether some vertex is weighted to a bone the renderer's palette of one draw cannot hold.
bool NeedsPalettes(const scene::CModel& model) {
  for (std::size_t v = 0; v < model.m_vertexBones.size(); ++v) {
    const scene::Float4 b = model.m_vertexBones[v];
    const scene::Float4 w = v < model.m_vertexWeights.size() ? model.m_vertexWeights[v]
                                                             : scene::Float4{1.0f, 0.0f, 0.0f, 0.0f};
    for (const auto& [bone, weight] : {std::pair{b.x, w.x}, std::pair{b.y, w.y},
                                       std::pair{b.z, w.z}, std::pair{b.w, w.w}}) {
      // A bone from 35.5 up rounds to 36 or more, past the last of the 36 slots; 35.4 rounds to 35
      // and still fits.
      if (weight != 0.0f && bone >= kBonePoseCount - 0.5f && std::isfinite(bone)) return true;
    }
  }
  return false;
}

scene::DrawVertex LineVertex(const scene::CModel& model, std::int32_t v) {
  const scene::Float3 p = model.m_vertices[v];
  // Line vertices get a fixed normal, no UV and no bone, whatever skinning the model gives the
  // vertex.
  return {{p.x, p.y, p.z}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f},
          {1.0f, 0.0f, 0.0f, 0.0f}};
}

}  // namespace

gpu::Result BuildDrawLists(scene::CModel& model, gpu::Device* device) {
  // Checked before MakeDrawGroups, so a missing device leaves the model's groups as they were.
  if (device == nullptr) return gpu::kFail;
  MakeDrawGroups(model);
  return UploadDrawGroups(model, *device);
}

void MakeDrawGroups(scene::CModel& model) {
  auto& groups = model.m_drawGroups;
  std::unordered_map<std::int32_t, std::size_t> groupOf;
  // Groups already on the model seed the map; emplace keeps the first group listed for a material.
  for (std::size_t g = 0; g < groups.size(); ++g) groupOf.emplace(groups[g].material, g);

  const auto vertexCount = static_cast<std::int64_t>(model.m_vertices.size());
  const auto drawn = [&](const scene::CFace& face) {
    // Leaves out faces of the collision material and faces naming a vertex outside the list. Both
    // passes use this test, so faceGroup is read only for faces the first pass filled in.
    if (face.m_material == model.m_collisionMaterial) return false;
    for (const std::int32_t v : face.m_indices) {
      if (v < 0 || v >= vertexCount) return false;
    }
    return true;
  };
  // A model with more bones than one draw takes gets a palette per group: a material's faces
  // fill its group until the next face would bring the palette beyond the renderer's count of
  // bone matrices; the faces after it start a further group of the same material.
  const bool palettes = NeedsPalettes(model);
  std::vector<std::int32_t> faceBones;
  // First the groups and their sizes, so that every vertex array is allocated once.
  std::vector<std::size_t> sizes(groups.size(), 0);
  std::vector<std::size_t> faceGroup(model.m_faces.size(), 0);
  for (std::size_t f = 0; f < model.m_faces.size(); ++f) {
    const auto& face = model.m_faces[f];
    if (!drawn(face)) continue;
    // Looked up first: emplace would make a map node for every face only to drop it.
    auto it = groupOf.find(face.m_material);
    // A material not seen yet gets the index its group will have once it is pushed below.
    bool added = it == groupOf.end();
    if (added) it = groupOf.emplace(face.m_material, groups.size()).first;
    if (palettes) {
      FaceBones(model, face, faceBones);
      if (!added) {
        const auto& palette = groups[it->second].palette;
        std::size_t fresh = 0;
        for (const std::int32_t b : faceBones) {
          if (std::find(palette.begin(), palette.end(), b) == palette.end()) ++fresh;
        }
        // Example: a group holding 34 bones plus a face bringing 3 it lacks gives 37, which is
        // above 36. The map then points at a new group, and later faces of this material go there
        // too.
        if (palette.size() + fresh > std::size_t{kBonePoseCount}) {
          it->second = groups.size();
          added = true;
        }
      }
    }
    if (added) {
      groups.push_back({face.m_material, {}, {}, true, {}});
      sizes.push_back(0);
    }
    if (palettes) {
      auto& palette = groups[it->second].palette;
      for (const std::int32_t b : faceBones) {
        if (std::find(palette.begin(), palette.end(), b) == palette.end()) palette.push_back(b);
      }
    }
    faceGroup[f] = it->second;
    const std::size_t corners = face.m_indices.size();
    // A quad is drawn as two triangles, hence 6. Faces with other corner counts still get a group
    // but add no vertices; a group that stays empty is removed by UploadDrawGroups.
    sizes[it->second] += corners == 2 ? 2 : corners == 3 ? 3 : corners == 4 ? 6 : 0;
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Reserved on top of any vertices the group already holds.
    groups[g].vertices.reserve(groups[g].vertices.size() + sizes[g]);
  }
  // Whether some vertex of a group is weighted to a bone, found as the vertices are made.
  std::vector<bool> weighted(groups.size(), false);
  // Only groups that existed before this call can hold vertices here; new groups start as false.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const auto& vertex : groups[g].vertices) {
      if (scene::WeightedToBone(vertex)) {
        weighted[g] = true;
        break;
      }
    }
  }

  for (std::size_t f = 0; f < model.m_faces.size(); ++f) {
    const auto& face = model.m_faces[f];
    if (!drawn(face)) continue;
    auto& vertices = groups[faceGroup[f]].vertices;
    const std::size_t made = vertices.size();
    switch (face.m_indices.size()) {
      case 2:
        vertices.push_back(LineVertex(model, face.m_indices[0]));
        vertices.push_back(LineVertex(model, face.m_indices[1]));
        break;
      case 3:
        for (std::size_t k : {0, 1, 2}) vertices.push_back(CornerVertex(model, face, k));
        break;
      case 4:
        // Corners 0,1,2 and then 2,3,0: the quad is split along its 0–2 diagonal.
        for (std::size_t k : {0, 1, 2, 2, 3, 0}) vertices.push_back(CornerVertex(model, face, k));
        break;
      default:
        break;
    }
    // Only the vertices just made are rewritten; an empty palette keeps the model's own bone
    // indices.
    for (std::size_t k = made; k < vertices.size(); ++k) {
      ToPaletteSlots(vertices[k], groups[faceGroup[f]].palette);
    }
    if (!weighted[faceGroup[f]]) {
      for (std::size_t k = made; k < vertices.size(); ++k) {
        if (scene::WeightedToBone(vertices[k])) weighted[faceGroup[f]] = true;
      }
    }
  }
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g].weighted = weighted[g];
}

gpu::Result UploadDrawGroups(scene::CModel& model, gpu::Device& device) {
  auto& groups = model.m_drawGroups;
  gpu::Result result = gpu::kOk;
  // Walks back to front, so erasing group g shifts only groups already visited.
  for (std::size_t g = groups.size(); g-- > 0;) {
    if (groups[g].vertices.empty()) {
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
      continue;
    }
    // After a failure, empty groups are still removed but no further buffer is created, so the
    // failing code is what gets returned.
    if (gpu::Failed(result)) continue;
    const auto& vertices = groups[g].vertices;
    result = device.CreateVertexBuffer(vertices.data(), vertices.size() * sizeof(scene::DrawVertex),
                                       groups[g].vertexBuffer);
  }
  return result;
}

}  // namespace importer
