// Model script export of a large model: the hashed vertex table against the linear search.
//
// A grid of 1000 x 1000 quads (2,000,000 triangles, 6,000,000 corners, about 1,000,000 unique
// vertices) is written as a model script. The linear search cannot finish on it; it is timed on
// a grid of 100 x 100 quads and extrapolated by the product of corners and unique vertices, its
// cost. Both tables are compared on the small grid, record for record.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "export/ModelScript.h"
#include "export/VertexTable.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// side x side quads on the ground, with smooth normals and UVs per vertex.
scene::CModel Grid(int side) {
  scene::CModel model;
  const int n = side + 1;
  model.m_vertices.reserve(static_cast<std::size_t>(n) * n);
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) model.m_vertices.push_back({x * 10.0f, ((x * 7 + z * 3) % 11) * 0.5f, z * 10.0f});
  }
  model.m_faces.reserve(static_cast<std::size_t>(side) * side);
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      scene::CFace face;
      const int v[4] = {z * n + x, z * n + x + 1, (z + 1) * n + x + 1, (z + 1) * n + x};
      face.m_indices.assign(v, v + 4);
      for (int k = 0; k < 4; ++k) {
        const int vx = v[k] % n, vz = v[k] / n;
        face.m_corners.push_back({{0.1f * static_cast<float>((vx + vz) % 5), 1.0f, 0.0f}, {}});
        face.m_uvs.push_back({static_cast<float>(vx) / side, static_cast<float>(vz) / side});
      }
      model.m_faces.push_back(std::move(face));
    }
  }
  return model;
}

}  // namespace

int main() {
  const scene::CModel small = Grid(100);
  auto start = Clock::now();
  const exporter::VertexTable linear = exporter::BuildVertexTableLinear(small, exporter::BoneValues::None);
  const double linearSeconds = Seconds(start);
  start = Clock::now();
  const exporter::VertexTable hashedSmall = exporter::BuildVertexTable(small, exporter::BoneValues::None);
  const double hashedSmallSeconds = Seconds(start);
  bool same = linear.indices == hashedSmall.indices && linear.records.size() == hashedSmall.records.size();
  for (std::size_t i = 0; same && i < linear.records.size(); ++i) {
    same = exporter::SameRecord(linear.records[i], hashedSmall.records[i]);
  }

  const scene::CModel big = Grid(1000);
  start = Clock::now();
  const exporter::VertexTable hashed = exporter::BuildVertexTable(big, exporter::BoneValues::None);
  const double tableSeconds = Seconds(start);

  scene::DOrezErodoz3O sceneObject;
  sceneObject.m_materials.resize(1);
  sceneObject.m_models.resize(2);
  sceneObject.m_models[1] = big;
  scene::RowList rows(2);
  rows[1].m_name = u"Grid";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("bench-export-" + std::to_string(::getpid()) + ".js");
  start = Clock::now();
  const bool written = exporter::WriteModelScript(sceneObject, rows, path, 1);
  const double scriptSeconds = Seconds(start);
  const auto bytes = written ? std::filesystem::file_size(path) : 0;
  std::filesystem::remove(path);

  const double smallCost = static_cast<double>(linear.indices.size()) * linear.records.size();
  const double bigCost = static_cast<double>(hashed.indices.size()) * hashed.records.size();
  std::printf("model script export, vertex de-duplication\n");
  std::printf("  small grid: %zu triangles, %zu unique vertices\n", linear.indices.size() / 3, linear.records.size());
  std::printf("    linear search  %10.3f s\n", linearSeconds);
  std::printf("    hash           %10.3f s   tables identical: %s\n", hashedSmallSeconds, same ? "yes" : "NO");
  std::printf("  large grid: %zu triangles, %zu unique vertices\n", hashed.indices.size() / 3, hashed.records.size());
  std::printf("    hash, table    %10.3f s\n", tableSeconds);
  std::printf("    hash, script   %10.3f s   (%s, %.0f MB)\n", scriptSeconds, written ? "written" : "NOT WRITTEN", bytes / 1e6);
  std::printf("    linear search  %10.0f s   extrapolated (%.1f hours); goal: seconds\n",
              linearSeconds * bigCost / smallCost, linearSeconds * bigCost / smallCost / 3600);
  return same && written ? 0 : 1;
}
