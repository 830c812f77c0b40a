// Frame drawing speed of the editor's renderer, headless on the OpenGL device (llvmpipe where
// there is no GPU), beside the 32 ms period of the editor's frame timer.
//
//   frame_bench [FRAMES] [MODELS] [TRIANGLES] [PACKAGE]
//
// Defaults: 300 frames of 50 models of 20,000 triangles each (one of them a balloon with words)
// at 1280 x 720, and the demo package of the build. Each frame ends with a read-back of the whole
// frame, so its drawing has finished on the device before the clock stops. Printed: median and
// slowest frame in milliseconds of wall time, the process's CPU time per frame (all threads of
// the rasteriser; on a shared machine the wall time also holds waits for other processes), and
// how one frame splits between the balloon text (layout, drawing and upload, paid when a
// balloon's words change), the read-back and the models.
//
// Beside it, the rasteriser's limit: the same triangles with the same transforms drawn by a bare
// OpenGL program with a pass-through shader (BareReference), timed the same way; the goal is a
// renderer frame at most 1.1 times the bare one.
//
// Last, the demo package: every frame of its timeline drawn by the player's renderer at the same
// size, with the player's per-frame set-up, on arriving at the frame and drawn again, beside the
// 32 ms timer.
//
// FRAME_BENCH_SHADER names another shader file, for comparing shader costs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

#include "BareReference.h"
#include "DemoFrames.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "engine/render/CRenderer.h"
#include "gpu/egl/EglContext.h"
#include "import/DrawLists.h"
#include "import/Normals.h"
#include "scene/RowRoles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the whole process (every thread) in milliseconds.
double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Pixels that differ from the top-left one (background in both frames): the two programs must
// cover the same pixels for their times to compare.
std::size_t CoveredPixels(const std::vector<std::uint8_t>& bgra) {
  std::size_t covered = 0;
  for (std::size_t i = 0; i + 4 <= bgra.size(); i += 4) {
    covered += std::memcmp(&bgra[i], &bgra[0], 4) != 0;
  }
  return covered;
}

// A wavy sheet of `triangles` triangles (quads split in two), about 80 units across.
scene::CModel Sheet(int triangles, std::int32_t material) {
  const int quads = std::max(1, triangles / 2);
  const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(quads))));
  const int rows = std::max(1, quads / side);
  scene::CModel model;
  model.m_facet = 59.5f;
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= side; ++x) {
      const float fx = 80.0f * x / side - 40.0f, fy = 80.0f * y / rows - 40.0f;
      model.m_vertices.push_back({fx, fy, 4.0f * std::sin(fx * 0.3f) * std::cos(fy * 0.3f)});
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      scene::CFace face;
      face.m_material = material;
      // Wound as model files wind faces that look towards the camera.
      face.m_indices = {a + side + 1, a + side + 2, a + 1, a};
      face.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      model.m_faces.push_back(face);
    }
  }
  return model;
}

scene::CMaterial Material(const std::u16string& name, scene::Float4 colour) {
  scene::CMaterial m;
  m.m_name = name;
  m.m_color = colour;
  m.m_diffuse = 0.8f;
  m.m_ambient = 0.6f;
  m.m_emissive = 0.2f;
  m.m_specular = 0.3f;
  m.m_power = 5.0f;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const int modelCount = argc > 2 ? std::atoi(argv[2]) : 50;
  const int triangles = argc > 3 ? std::atoi(argv[3]) : 20000;
  const std::string package = argc > 4 ? argv[4] : VARIRER_BIN_DIR "/Main.mrpak";
  std::string why;
  auto context = gpu::EglContext::Create(&why);
  if (!context) {
    std::fprintf(stderr, "frame_bench: no OpenGL context can be made (%s)\n", why.c_str());
    return 1;
  }

  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_bufferWidth = 1280;
  scene.m_bufferHeight = 720;
  engine::CRenderer renderer(scene, rows, engine::ProgramKind::Editor);
  const char* chosenShader = std::getenv("FRAME_BENCH_SHADER");
  const std::string shader =
      chosenShader ? chosenShader : VARIRER_SOURCE_DIR "/DoNotTouch/CoreShader.glsl";
  renderer.SetShaderPath(shader);
  if (gpu::Failed(renderer.CreateDeviceResources())) {
    std::fprintf(stderr, "frame_bench: the graphics objects cannot be made\n");
    return 1;
  }

  scene.m_materials.push_back(Material(std::u16string(scene::kBalloonMaterial), {1, 1, 1, 1}));
  for (int i = 0; i < 8; ++i) {
    scene.m_materials.push_back(
        Material(u"m", {0.3f + 0.08f * i, 0.9f - 0.1f * i, 0.5f, 1.0f}));
  }
  // Row 0 is the story camera, 1400 units in front of a 10 x 5 grid of models.
  scene.m_models.emplace_back();
  rows.emplace_back();
  rows[0].m_name = u"Camera";
  rows[0].m_cells.push_back(scene::CTimeLineData::Key());
  rows[0].m_cells[0].m_motion.m_position = {0, 0, -1400};
  for (int i = 0; i < modelCount; ++i) {
    const bool balloon = i == 0;
    scene::CModel model = Sheet(triangles, balloon ? 0 : 1 + i % 8);
    importer::ComputeNormals(model);
    if (gpu::Failed(importer::BuildDrawLists(model, scene.m_device.get()))) {
      std::fprintf(stderr, "frame_bench: vertex buffers cannot be made\n");
      return 1;
    }
    scene.m_models.push_back(std::move(model));
    scene::CTimeLine row;
    row.m_name = balloon ? u"Fukidashi" : u"Model";
    auto cell = scene::CTimeLineData::Key();
    cell.m_motion.m_position = {-450.0f + 100.0f * (i % 10), -200.0f + 100.0f * (i / 10 % 5),
                                -40.0f * (i / 50)};
    cell.m_motion.m_rotation = {10.0f, 5.0f * i, 0};
    if (balloon) cell.m_words = u"こんにちは！\nはじめまして。";
    row.m_cells.push_back(cell);
    rows.push_back(std::move(row));
  }
  scene.m_selectedRow = 0;

  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(frames));
  double cpuStart = 0;
  for (int f = 0; f < frames + 5; ++f) {
    if (f == 5) cpuStart = CpuMilliseconds();  // 5 frames of warm-up
    const auto start = Clock::now();
    renderer.RenderFrame();
    renderer.ReadFrame(pixels, w, h);
    if (f >= 5) times.push_back(Milliseconds(Clock::now() - start));
  }
  const double cpuPerFrame = (CpuMilliseconds() - cpuStart) / std::max(frames, 1);

  // The balloon text alone: layout, drawing and upload of the 1024 x 1024 texture.
  const auto textStart = Clock::now();
  constexpr int kTextRuns = 30;
  for (int i = 0; i < kTextRuns; ++i) {
    // Other words each time: the same words would be found already in the texture.
    rows[1].m_cells[0].m_words = u"こんにちは！\nはじめまして。" + std::u16string(1, u'0' + i % 10);
    renderer.RenderD2DContentIntoSurface(1, {1, 1, 1, 1});
  }
  const double textMs = Milliseconds(Clock::now() - textStart) / kTextRuns;
  // Reading back the whole frame (part of every measured frame above).
  const auto readStart = Clock::now();
  for (int i = 0; i < 10; ++i) renderer.ReadFrame(pixels, w, h);
  const double readMs = Milliseconds(Clock::now() - readStart) / 10;

  // The bare program over the same vertex arrays, with the matrices the renderer used.
  const scene::Float4x4 view = engine::GetCameraViewMatrix(rows[0], scene.m_frame);
  const scene::Float4x4 projection = engine::MatrixPerspectiveFovRH(
      engine::ToRadians(scene.m_fieldOfView),
      static_cast<float>(scene.m_bufferWidth) / static_cast<float>(scene.m_bufferHeight),
      scene.m_nearClip, scene.m_farClip);
  std::vector<bench::BareModel> bareModels;
  for (std::size_t i = 1; i < scene.m_models.size(); ++i) {
    const scene::Float4x4 world = engine::GetWorldMatrix(rows[i], scene.m_frame);
    for (const auto& group : scene.m_models[i].m_drawGroups) {
      bareModels.push_back({&group.vertices, engine::MatrixMultiply(engine::MatrixMultiply(world, view), projection)});
    }
  }
  const std::size_t rendererCovered = CoveredPixels(pixels);
  // The bare program over the same vertex arrays.
  double bareMedian = 0;
  std::size_t bareCovered = 0;
  {
    bench::BareReference bare;
    if (!bare.Create(scene.m_bufferWidth, scene.m_bufferHeight, bareModels, &why)) {
      std::fprintf(stderr, "frame_bench: the bare program cannot be made (%s)\n", why.c_str());
      return 1;
    }
    std::vector<double> bareTimes;
    for (int f = 0; f < frames + 5; ++f) {
      const auto start = Clock::now();
      bare.DrawFrame(pixels);
      if (f >= 5) bareTimes.push_back(Milliseconds(Clock::now() - start));
    }
    bareCovered = CoveredPixels(pixels);
    std::sort(bareTimes.begin(), bareTimes.end());
    bareMedian = bareTimes[bareTimes.size() / 2];
  }

  // A real story: the demo package, every frame of it, as the player draws it.
  bench::DemoFrameTimes demo;
  std::string demoWhy;
  const bool demoDrawn = bench::TimeDemoFrames(package, shader, scene.m_bufferWidth,
                                               scene.m_bufferHeight, 3, demo, &demoWhy);

  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double slowest = sorted.back();
  std::printf("renderer: %s\n", context->Renderer().c_str());
  std::printf("frames: %d of %d models x %d triangles at %ux%u\n", frames, modelCount, triangles,
              w, h);
  std::printf("%-34s %8.2f ms\n", "median frame", median);
  std::printf("%-34s %8.2f ms\n", "slowest frame", slowest);
  std::printf("%-34s %8.2f ms\n", "CPU time per frame (all threads)", cpuPerFrame);
  std::printf("%-34s %8.2f ms\n", "editor frame timer (budget)", 32.0);
  std::printf("%-34s %8.2f ms\n", "  of a frame: frame read-back", readMs);
  std::printf("%-34s %8.2f ms\n", "  of a frame: models and the rest", median - readMs);
  std::printf("%-34s %8.2f ms\n", "balloon text, when its words change", textMs);
  std::printf("%-34s %8.2f ms\n", "bare pass-through program, median", bareMedian);
  std::printf("%-34s %8zu / %zu\n", "covered pixels, renderer / bare", rendererCovered,
              bareCovered);
  std::printf("%-34s %8.2f    (goal <= 1.10)\n", "renderer / bare program", median / bareMedian);
  std::printf("median is %s the budget\n", median <= 32.0 ? "within" : "OVER");
  if (demoDrawn) {
    std::printf("demo package: %s, %d frames at %dx%d, %d draws\n", package.c_str(),
                demo.frames, scene.m_bufferWidth, scene.m_bufferHeight, demo.draws);
    std::printf("%-34s %8.2f ms\n", "demo median, arriving at a frame", demo.arrivalMedian);
    std::printf("%-34s %8.2f ms\n", "demo median frame, drawn again", demo.median);
    std::printf("%-34s %8.2f ms\n", "demo slowest frame", demo.slowest);
    std::printf("demo medians are %s the budget\n",
                std::max(demo.arrivalMedian, demo.median) <= 32.0 ? "within" : "OVER");
  } else {
    std::printf("demo package: not timed (%s)\n", demoWhy.c_str());
  }
  renderer.ReleaseDeviceResources();
  return 0;
}
