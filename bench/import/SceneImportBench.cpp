// Scene-file import speed: one binary glTF of 1,000,000 triangles (a torus of 1000 × 500 cells
// with normals and texture coordinates), read by Assimp's own ReadFile with the same
// post-processing our import asks for, by the conversion in this process (ReadSceneFile: the
// model, its normals and draw lists on the headless device), and through the guarded reader
// process (ReadModelData: process start, conversion, the answer through the pipe and its parse;
// then ReadModel, which also finishes the model). Goal: the guarded read within 1.3 times
// Assimp's read.
//
//   scene_import_bench [DATA_FOLDER] [RUNS]
//
// Defaults: the system's temporary folder, 3 runs. The best run counts; times are CPU time (the
// machine may be shared) of this process and the reader processes it waited for, wall-clock
// times beside them. Peak memory is measured once per way in a process of its own: its peak
// resident size and, for the guarded read, the reader's.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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
#include "import/ModelRead.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "scene/DOrezErodoz3O.h"

namespace {

constexpr int kAround = 1000, kAcross = 500;  // cells: 1000 × 500 × 2 = 1,000,000 triangles
constexpr double kPi = 3.14159265358979323846;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// CPU time of this process and of the children it has waited for (the reader processes).
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 + Seconds(children.ru_utime) +
         Seconds(children.ru_stime);
}

// Peak resident sizes in MB of one run in a process of its own, and of the children it waited
// for.
struct Peak {
  double self = 0, children = 0;
};

Peak PeakOf(const std::function<void()>& run) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    run();
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const Peak peak{self.ru_maxrss / 1024.0, children.ru_maxrss / 1024.0};
    [[maybe_unused]] auto written = write(fds[1], &peak, sizeof peak);
    _exit(0);
  }
  close(fds[1]);
  Peak peak;
  [[maybe_unused]] auto got = read(fds[0], &peak, sizeof peak);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return peak;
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
  const std::filesystem::path file = folder / "varirer-bench-torus.glb";
  WriteTorus(file);
  const double mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;

  const auto inProcess = [&] {
    scene::DOrezErodoz3O scene;
    scene.m_device = std::make_shared<gpu::HeadlessDevice>();
    scene.m_models.emplace_back();
    std::string reason;
    const int result = importer::ReadSceneFile(scene, platform::FromUtf8(file.string()),
                                               scene.m_models.back(), &reason);
    if (result != importer::kLoadOk || scene.m_models.back().m_faces.size() != 1000000) {
      Die(("our import failed: " + reason).c_str());
    }
  };
  const auto guarded = [&] {
    importer::ModelData data;
    const importer::ModelReadResult result =
        importer::ReadModelData(platform::FromUtf8(file.string()), data);
    if (!result.ok() || data.model.m_faces.size() != 1000000) {
      Die(("the guarded read failed: " + importer::ModelReadText(result)).c_str());
    }
  };
  const auto guardedWhole = [&] {
    scene::DOrezErodoz3O scene;
    scene.m_device = std::make_shared<gpu::HeadlessDevice>();
    scene.m_models.emplace_back();
    const importer::ModelReadResult result =
        importer::ReadModel(scene, platform::FromUtf8(file.string()), scene.m_models.back());
    if (!result.ok() || scene.m_models.back().m_faces.size() != 1000000) {
      Die(("the guarded import failed: " + importer::ModelReadText(result)).c_str());
    }
  };
  const auto assimpRead = [&] {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file.string(), importer::ScenePostProcessing());
    if (scene == nullptr || scene->mNumMeshes != 1) Die("Assimp's read failed");
  };
  // Peaks first, each in a process of its own forked while this one is still small (a program
  // started from a large process is charged that process's size at its start).
  const Peak assimpPeak = PeakOf(assimpRead);
  const Peak oursPeak = PeakOf(inProcess);
  const Peak readerPeak = PeakOf(guarded);
  const Peak readerWholePeak = PeakOf(guardedWhole);

  // Large blocks from the heap rather than from fresh mappings, and freed memory kept, for the
  // reads in this process (the reader process sets the same for itself).
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  const Timing assimp = Best(
      [&] {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file.string(), importer::ScenePostProcessing());
        if (scene == nullptr || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != 1000000) {
          Die("Assimp's read failed");
        }
      },
      runs);
  const Timing ours = Best(inProcess, runs);
  const Timing reader = Best(guarded, runs);
  const Timing readerWhole = Best(guardedWhole, runs);
  std::printf("glTF of 1,000,000 triangles (%.1f MB), best of %d runs, CPU seconds (wall), "
              "peak resident MB:\n", mb, runs);
  std::printf("  Assimp ReadFile (joined vertices, validated)   %7.3f s (%7.3f)  %7.0f MB\n",
              assimp.cpu, assimp.wall, assimpPeak.self);
  std::printf("  ReadSceneFile in this process                  %7.3f s (%7.3f)  %7.0f MB\n",
              ours.cpu, ours.wall, oursPeak.self);
  std::printf("  ReadModelData through the reader process       %7.3f s (%7.3f)  %7.0f MB, "
              "reader %.0f MB\n", reader.cpu, reader.wall, readerPeak.self, readerPeak.children);
  std::printf("  ReadModel through the reader, model finished   %7.3f s (%7.3f)  %7.0f MB, "
              "reader %.0f MB\n", readerWhole.cpu, readerWhole.wall, readerWholePeak.self,
              readerWholePeak.children);
  std::printf("  in this process / Assimp's read  %.2f\n", ours.cpu / assimp.cpu);
  std::printf("  guarded read / Assimp's read     %.2f CPU, %.2f wall   (goal: within 1.30)\n",
              reader.cpu / assimp.cpu, reader.wall / assimp.wall);
  std::filesystem::remove(file);
  return 0;
}
