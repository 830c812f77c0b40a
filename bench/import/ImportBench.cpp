// Model reading speed beside two widely used OBJ readers, on one mesh of 1,000,000 vertices and
// 2,000,000 triangles with texture coordinates, written once as MQO and as Wavefront OBJ.
//
//   import_bench [DATA_FOLDER] [RUNS] [ONLY]
//
// Defaults: the system's temporary folder, 3 runs. ONLY (text, full, tiny, assimp or
// assimp-smooth) runs one reader alone, for profiling.
//
// Each reader runs RUNS times; the best run counts. Times are the process's CPU time (user and
// system), since the machine may be shared; wall-clock times are printed beside them. The heap
// keeps freed memory between runs (mallopt), for every reader alike, so the best run measures a
// warm process as in an editor that has read models before. Printed: times, MB/s of the file each
// reader read, and the ratios the reader is held to: the bare MQO read against tinyobjloader, and
// the full read (normals and draw lists included) against Assimp's OBJ import doing the same
// work: smooth normals at the model's facet angle and triangulation. Assimp's bare import is
// printed beside it.
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "gpu/headless/HeadlessDevice.h"
#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"

namespace {

constexpr int kRing = 1000;  // vertices around the torus in each direction: 1,000,000 in all
constexpr float kFacet = 59.5f;  // the model's facet angle, degrees
constexpr double kPi = 3.14159265358979323846;

struct Corner {
  int index;
  float u, v;
};

// The torus mesh: every grid cell is two triangles, wrapping in both directions.
template <typename VertexFn, typename TriangleFn>
void MakeTorus(VertexFn vertex, TriangleFn triangle) {
  for (int i = 0; i < kRing; ++i) {
    for (int j = 0; j < kRing; ++j) {
      const double a = 2 * kPi * i / kRing, b = 2 * kPi * j / kRing;
      const double r = 300 + 80 * std::cos(b);
      vertex(static_cast<float>(r * std::cos(a)), static_cast<float>(80 * std::sin(b)),
             static_cast<float>(r * std::sin(a)), static_cast<float>(i) / kRing,
             static_cast<float>(j) / kRing);
    }
  }
  const auto at = [](int i, int j) {
    const int ii = i % kRing, jj = j % kRing;
    return Corner{ii * kRing + jj, static_cast<float>(i) / kRing, static_cast<float>(j) / kRing};
  };
  for (int i = 0; i < kRing; ++i) {
    for (int j = 0; j < kRing; ++j) {
      triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

void WriteMqo(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  std::fprintf(out.get(), "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\n");
  std::fprintf(out.get(), "Material 1 {\r\n\t\"mat1\" shader(3) col(1.000 1.000 1.000 1.000) "
                          "dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\r\n}\r\n");
  std::fprintf(out.get(), "Object \"torus\" {\r\n\tdepth 0\r\n\tfacet %.1f\r\n\tvertex %d {\r\n",
               kFacet, kRing * kRing);
  std::string faces;
  MakeTorus([&](float x, float y, float z, float, float) {
    std::fprintf(out.get(), "\t\t%.4f %.4f %.4f\r\n", x, y, z);
  }, [](Corner, Corner, Corner) {});
  std::fprintf(out.get(), "\t}\r\n\tface %d {\r\n", 2 * kRing * kRing);
  MakeTorus([](float, float, float, float, float) {}, [&](Corner a, Corner b, Corner c) {
    std::fprintf(out.get(), "\t\t3 V(%d %d %d) M(0) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a.index,
                 b.index, c.index, a.u, a.v, b.u, b.v, c.u, c.v);
  });
  std::fprintf(out.get(), "\t}\r\n}\r\nEof\r\n");
}

void WriteObj(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  std::fprintf(out.get(), "# torus\no torus\n");
  MakeTorus([&](float x, float y, float z, float, float) {
    std::fprintf(out.get(), "v %.4f %.4f %.4f\n", x, y, z);
  }, [](Corner, Corner, Corner) {});
  // One texture coordinate per corner position of the grid, the seams included.
  for (int i = 0; i <= kRing; ++i) {
    for (int j = 0; j <= kRing; ++j) {
      std::fprintf(out.get(), "vt %.5f %.5f\n", static_cast<float>(i) / kRing,
                   static_cast<float>(j) / kRing);
    }
  }
  MakeTorus([](float, float, float, float, float) {}, [&](Corner a, Corner b, Corner c) {
    const auto uv = [](Corner k) {
      return static_cast<int>(std::lround(k.u * kRing)) * (kRing + 1) +
             static_cast<int>(std::lround(k.v * kRing)) + 1;
    };
    std::fprintf(out.get(), "f %d/%d %d/%d %d/%d\n", a.index + 1, uv(a), b.index + 1, uv(b),
                 c.index + 1, uv(c));
  });
}

std::string gOnly;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

struct Timing {
  double cpu = 0;    // best run, process CPU seconds
  double wall = 0;   // wall-clock seconds of that run
  double first = 0;  // CPU seconds of the first run, on a cold heap
};

Timing Seconds(const char* key, const std::function<void()>& run, int runs) {
  if (!gOnly.empty() && gOnly != key) return {};
  Timing best{1e30, 0};
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    run();
    const double cpu = CpuSeconds() - cpuStart;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (r == 0) best.first = cpu;
    if (cpu < best.cpu) best = {cpu, wall.count(), best.first};
  }
  return best;
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "import_bench: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (argc > 3) gOnly = argv[3];
  // Large blocks from the heap rather than from fresh mappings, and freed memory kept.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  const auto mqo = folder / "varirer-bench-torus.mqo";
  const auto obj = folder / "varirer-bench-torus.obj";
  if (!std::filesystem::exists(mqo)) WriteMqo(mqo);
  if (!std::filesystem::exists(obj)) WriteObj(obj);
  const double mqoMB = std::filesystem::file_size(mqo) / 1e6;
  const double objMB = std::filesystem::file_size(obj) / 1e6;
  const std::u16string mqoPath = platform::FromUtf8(mqo.string());

  const Timing bare = Seconds("text", [&] {
    scene::DOrezErodoz3O scene;
    scene::CModel model;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(mqo.c_str(), "rb"), std::fclose);
    importer::LoaderMQO loader(scene, in.get(), u"");
    loader.SetFinishModel(false);
    if (loader.Load(mqoPath, model) != 0 || model.m_faces.size() != 2u * kRing * kRing) {
      Die("the bare MQO read failed");
    }
  }, runs);
  const Timing full = Seconds("full", [&] {
    scene::DOrezErodoz3O scene;
    scene.m_device = std::make_shared<gpu::HeadlessDevice>();
    scene::CModel model;
    if (!importer::ReadModel(scene, mqoPath, model).ok() || model.m_drawGroups.size() != 1) {
      Die("the full MQO read failed");
    }
  }, runs);
  const Timing tiny = Seconds("tiny", [&] {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.c_str(), nullptr, false) ||
        shapes.empty()) {
      Die("tinyobjloader failed");
    }
  }, runs);
  const Timing assimp = Seconds("assimp", [&] {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(obj.string(), 0);
    if (scene == nullptr || scene->mNumMeshes == 0) Die("Assimp failed");
  }, runs);
  const Timing assimpSmooth = Seconds("assimp-smooth", [&] {
    Assimp::Importer importer;
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, kFacet);
    const aiScene* scene =
        importer.ReadFile(obj.string(), aiProcess_GenSmoothNormals | aiProcess_Triangulate);
    if (scene == nullptr || scene->mNumMeshes == 0 || !scene->mMeshes[0]->HasNormals()) {
      Die("Assimp with smooth normals failed");
    }
  }, runs);

  std::printf("mesh: %d vertices, %d triangles with texture coordinates; best of %d runs\n",
              kRing * kRing, 2 * kRing * kRing, runs);
  std::printf("%-44s %8s %8s %8s %8s %10s\n", "reader", "file MB", "CPU ms", "MB/s", "wall ms",
              "cold CPU ms");
  const auto row = [](const char* name, double mb, Timing t) {
    std::printf("%-44s %8.1f %8.0f %8.1f %8.0f %10.0f\n", name, mb, t.cpu * 1000, mb / t.cpu,
                t.wall * 1000, t.first * 1000);
  };
  row("MQO LoaderMQO, text only", mqoMB, bare);
  row("MQO ReadModel, normals and draw lists", mqoMB, full);
  row("OBJ tinyobjloader LoadObj", objMB, tiny);
  row("OBJ Assimp ReadFile (no post-processing)", objMB, assimp);
  row("OBJ Assimp ReadFile (smooth normals, triangles)", objMB, assimpSmooth);
  std::printf("\nsame mesh, CPU time ratios (goal >= 2.00):\n");
  std::printf("  tinyobjloader time / MQO text-only time      %6.2f  (MB/s ratio %.2f)\n",
              tiny.cpu / bare.cpu, (mqoMB / bare.cpu) / (objMB / tiny.cpu));
  std::printf("  Assimp (smooth normals) / MQO full-read time %6.2f  (MB/s ratio %.2f)\n",
              assimpSmooth.cpu / full.cpu, (mqoMB / full.cpu) / (objMB / assimpSmooth.cpu));
  std::printf("  Assimp (no post-processing) / MQO full read  %6.2f  (less work than ours; for "
              "reference)\n",
              assimp.cpu / full.cpu);
  return 0;
}
