/*
 * Builds a model's vertex table: ForEachCorner turns each usable triangle or quad into one record
 * per drawn corner, and BuildVertexTable keeps each distinct record once, giving every corner the
 * number of its record. Records are looked up in an open-addressed hash table, with the record
 * hashes kept beside the records so the table can be rebuilt when it grows. Hash and SameRecord
 * must agree: Bits hashes -0 as 0, so records equal as numbers always hash alike.
 * BuildVertexTableLinear reaches the same table by scanning every record.
 */
#include "export/VertexTable.h"

#include <bit>
#include <cstring>

namespace exporter {
namespace {

// Feeds the corners of the model, in table order, to add(record).
template <typename Add>
void ForEachCorner(const scene::CModel& model, BoneValues bones, Add&& add) {
  static constexpr int kTriangle[] = {0, 1, 2};
  // A quad is split along its 0–2 diagonal into the triangles 0,1,2 and 2,3,0, so it gives six
  // corners.
  static constexpr int kQuad[] = {0, 1, 2, 2, 3, 0};
  const std::size_t vertexCount = model.m_vertices.size();
  for (const scene::CFace& face : model.m_faces) {
    const std::size_t n = face.m_indices.size();
    if (n != 3 && n != 4) continue;
    bool inside = true;
    for (std::int32_t v : face.m_indices) {
      // One bad index drops the whole face, so no partial triangles are emitted.
      if (v < 0 || static_cast<std::size_t>(v) >= vertexCount) inside = false;
    }
    if (!inside) continue;
    const int* order = n == 3 ? kTriangle : kQuad;
    const int corners = n == 3 ? 3 : 6;
    for (int c = 0; c < corners; ++c) {
      const int k = order[c];
      const std::int32_t v = face.m_indices[k];
      VertexRecord r;
      const scene::Float3& p = model.m_vertices[v];
      // A corner without a stored normal gets the zero vector, and one without a UV gets 0, 0, so
      // short per-corner lists never read past their end.
      const scene::Float3 normal = static_cast<std::size_t>(k) < face.m_corners.size()
                                       ? face.m_corners[k].normal
                                       : scene::Float3{};
      r.positionNormal = {p.x, p.y, p.z, normal.x, normal.y, normal.z};
      // For example, face material 5 with a first material of 3 is stored as 2.
      r.material = face.m_material - model.m_firstMaterial;
      const scene::CUV uv =
          static_cast<std::size_t>(k) < face.m_uvs.size() ? face.m_uvs[k] : scene::CUV{};
      // These defaults stay for BoneValues::None, and also for a Model vertex whose bone or weight
      // list is shorter than the vertex list.
      scene::Float4 bone{-1, -1, -1, -1};
      scene::Float4 weight{1, 0, 0, 0};
      if (bones == BoneValues::Model) {
        if (static_cast<std::size_t>(v) < model.m_vertexBones.size()) bone = model.m_vertexBones[v];
        if (static_cast<std::size_t>(v) < model.m_vertexWeights.size()) {
          weight = model.m_vertexWeights[v];
        }
      }
      r.uvBonesWeights = {uv.u,   uv.v,     bone.x,   bone.y,   bone.z,
                          bone.w, weight.x, weight.y, weight.z, weight.w};
      add(r);
    }
  }
}

// One FNV-1a step (xor, then multiply by the 64-bit FNV prime), followed by a shift-xor that
// spreads high bits downward.
std::uint64_t Mix(std::uint64_t h, std::uint32_t v) {
  h ^= v;
  h *= 0x100000001B3ull;
  h ^= h >> 29;
  return h;
}

// Equal records must hash equally: -0 is hashed as 0.
std::uint32_t Bits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

// Starts from the 64-bit FNV offset basis and mixes all 17 values in record order.
std::uint64_t Hash(const VertexRecord& r) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (float f : r.positionNormal) h = Mix(h, Bits(f));
  h = Mix(h, static_cast<std::uint32_t>(r.material));
  for (float f : r.uvBonesWeights) h = Mix(h, Bits(f));
  // Folds the high half into the low bits, the only bits the slot mask keeps.
  return h ^ (h >> 32);
}

}  // namespace

bool SameRecord(const VertexRecord& a, const VertexRecord& b) {
  return a.positionNormal == b.positionNormal && a.material == b.material &&
         a.uvBonesWeights == b.uvBonesWeights;
}

VertexTable BuildVertexTable(const scene::CModel& model, BoneValues bones) {
  VertexTable table;
  // Open addressing over record numbers; -1 marks a free slot. Kept at most half full.
  std::vector<std::int32_t> slots(1024, -1);
  std::size_t mask = slots.size() - 1;
  std::vector<std::uint64_t> hashes;
  // Used only when rebuilding, where every record is already distinct, so no equality check is
  // needed.
  auto place = [&](std::size_t record, std::uint64_t h) {
    std::size_t s = h & mask;
    while (slots[s] >= 0) s = (s + 1) & mask;
    slots[s] = static_cast<std::int32_t>(record);
  };
  ForEachCorner(model, bones, [&](const VertexRecord& r) {
    const std::uint64_t h = Hash(r);
    std::size_t s = h & mask;
    // Probing ends at the first free slot. The cheap hash compare runs before SameRecord.
    while (slots[s] >= 0) {
      const auto found = static_cast<std::size_t>(slots[s]);
      if (hashes[found] == h && SameRecord(table.records[found], r)) {
        table.indices.push_back(slots[s]);
        return;
      }
      s = (s + 1) & mask;
    }
    const std::size_t index = table.records.size();
    table.records.push_back(r);
    hashes.push_back(h);
    table.indices.push_back(static_cast<std::int32_t>(index));
    // For example, the 513th record in 1024 slots doubles the table to 2048, and every record is
    // placed again from its saved hash. Slot s came from the old table, so it is used only when no
    // rebuild happened.
    if (table.records.size() * 2 > slots.size()) {
      slots.assign(slots.size() * 2, -1);
      mask = slots.size() - 1;
      for (std::size_t i = 0; i < table.records.size(); ++i) place(i, hashes[i]);
    } else {
      slots[s] = static_cast<std::int32_t>(index);
    }
  });
  return table;
}

VertexTable BuildVertexTableLinear(const scene::CModel& model, BoneValues bones) {
  VertexTable table;
  ForEachCorner(model, bones, [&](const VertexRecord& r) {
    for (std::size_t i = 0; i < table.records.size(); ++i) {
      if (SameRecord(table.records[i], r)) {
        table.indices.push_back(static_cast<std::int32_t>(i));
        return;
      }
    }
    table.indices.push_back(static_cast<std::int32_t>(table.records.size()));
    table.records.push_back(r);
  });
  return table;
}

}  // namespace exporter
