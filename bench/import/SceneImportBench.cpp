// Scene-file import speed: one binary glTF of 1,000,000 triangles (a torus of 1000 × 500 cells
// with normals and texture coordinates), read by our whole import (Assimp's read, then the model,
// its normals and draw lists on the headless device) beside Assimp's own ReadFile of it with the
// same post-processing. Goal: our import within 1.3 times Assimp's read.
//
//   scene_import_bench [DATA_FOLDER] [RUNS]
//
// Defaults: the system's temporary folder, 3 runs. The best run counts; times are the process's
// CPU time (the machine may be shared), wall-clock times beside them.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/headless/HeadlessDevice.h"
#include "import/LoaderMQO.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "scene/DOrezErodoz3O.h"

namespace {

constexpr int kAround = 1000, kAcross = 500;  // cells: 1000 × 500 × 2 = 1,000,000 triangles
constexpr double kPi = 3.14159265358979323846;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

struct Timing {
  double cpu = 1e30, wall = 0;
};

Timing Best(const std::function<void()>& run, int runs) {
  Timing best;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    run();
    const double cpu = CpuSeconds() - cpuStart;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (cpu < best.cpu) best = {cpu, wall.count()};
  }
  return best;
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "scene_import_bench: %s\n", what);
  std::exit(1);
}

template <typename T>
void Append(std::string& blob, const std::vector<T>& values) {
  blob.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The torus as binary glTF: one mesh, one material, indexed triangles.
void WriteTorus(const std::filesystem::path& file) {
  std::vector<float> positions, normals, uvs;
  std::vector<std::uint32_t> indices;
  const int columns = kAround, rows = kAcross;
  for (int i = 0; i <= columns; ++i) {
    for (int j = 0; j <= rows; ++j) {
      const double a = 2 * kPi * i / columns, b = 2 * kPi * j / rows;
      const double r = 1.0 + 0.3 * std::cos(b);
      positions.insert(positions.end(), {static_cast<float>(r * std::cos(a)),
                                         static_cast<float>(0.3 * std::sin(b)),
                                         static_cast<float>(r * std::sin(a))});
      normals.insert(normals.end(), {static_cast<float>(std::cos(b) * std::cos(a)),
                                     static_cast<float>(std::sin(b)),
                                     static_cast<float>(std::cos(b) * std::sin(a))});
      uvs.insert(uvs.end(), {static_cast<float>(i) / columns, static_cast<float>(j) / rows});
    }
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (rows + 1) + j); };
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      indices.insert(indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  }
  std::string blob;
  Append(blob, positions);
  Append(blob, normals);
  Append(blob, uvs);
  Append(blob, indices);
  const std::size_t vertices = positions.size() / 3;
  const std::size_t p = 0, n = positions.size() * 4, t = n + normals.size() * 4,
                    x = t + uvs.size() * 4;
  char json[4096];
  std::snprintf(
      json, sizeof json,
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
      R"("nodes":[{"mesh":0}],"materials":[{"name":"Torus"}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},)"
      R"("indices":3,"material":0}]}],"buffers":[{"byteLength":%zu}],)"
      R"("bufferViews":[{"buffer":0,"byteOffset":%zu,"byteLength":%zu},)"
      R"({"buffer":0,"byteOffset":%zu,"byteLength":%zu},{"buffer":0,"byteOffset":%zu,"byteLength":%zu},)"
      R"({"buffer":0,"byteOffset":%zu,"byteLength":%zu}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":%zu,"type":"VEC3",)"
      R"("min":[-1.3,-0.3,-1.3],"max":[1.3,0.3,1.3]},)"
      R"({"bufferView":1,"componentType":5126,"count":%zu,"type":"VEC3"},)"
      R"({"bufferView":2,"componentType":5126,"count":%zu,"type":"VEC2"},)"
      R"({"bufferView":3,"componentType":5125,"count":%zu,"type":"SCALAR"}]})",
      blob.size(), p, n, n, t - n, t, x - t, x, blob.size() - x, vertices, vertices, vertices,
      indices.size());
  std::string text = json;
  while (text.size() % 4 != 0) text += ' ';
  while (blob.size() % 4 != 0) blob += '\0';
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  u32(0x46546C67);
  u32(2);
  u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + blob.size()));
  u32(static_cast<std::uint32_t>(text.size()));
  u32(0x4E4F534A);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  u32(static_cast<std::uint32_t>(blob.size()));
  u32(0x004E4942);
  out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
  if (!out) Die("cannot write the glTF file");
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // Large blocks from the heap rather than from fresh mappings, and freed memory kept, for both.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  const std::filesystem::path file = folder / "varirer-bench-torus.glb";
  WriteTorus(file);
  const double mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;

  const Timing assimp = Best(
      [&] {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file.string(), importer::ScenePostProcessing());
        if (scene == nullptr || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != 1000000) {
          Die("Assimp's read failed");
        }
      },
      runs);
  const Timing ours = Best(
      [&] {
        scene::DOrezErodoz3O scene;
        scene.m_device = std::make_shared<gpu::HeadlessDevice>();
        scene.m_models.emplace_back();
        std::string reason;
        const int result = importer::ReadSceneFile(scene, platform::FromUtf8(file.string()),
                                                   scene.m_models.back(), &reason);
        if (result != importer::kLoadOk || scene.m_models.back().m_faces.size() != 1000000) {
          Die(("our import failed: " + reason).c_str());
        }
      },
      runs);

  std::printf("glTF of 1,000,000 triangles (%.1f MB), best of %d runs, CPU seconds (wall):\n", mb,
              runs);
  std::printf("  Assimp ReadFile (joined vertices, validated)   %7.3f s (%7.3f)\n", assimp.cpu,
              assimp.wall);
  std::printf("  ReadSceneFile (model, normals, draw lists)    %7.3f s (%7.3f)\n", ours.cpu,
              ours.wall);
  std::printf("  ours / Assimp's read  %.2f   (goal: within 1.30)\n", ours.cpu / assimp.cpu);
  std::filesystem::remove(file);
  return 0;
}
