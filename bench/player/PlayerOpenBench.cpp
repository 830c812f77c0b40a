// Opening a large package in the player, phase by phase, up to the first drawn frame: 50 models
// of 20,000 triangles, four 2048 x 2048 textures and 60 s of 44.1 kHz 16-bit stereo sound,
// headless through EGL. Prints each phase and the whole beside the archive read alone, timed in
// every run just before the open, into the same scene emptied as the open empties it.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/CAudio.h"
#include "engine/render/CRenderer.h"
#include "gpu/egl/EglContext.h"
#include "platform/Encoding.h"
#include "player/PackageOpen.h"
#include "scene/Document.h"
#include "scene/Globals.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A grid of 100 x 100 quads, split into 20,000 triangles.
scene::CModel GridModel(int index, std::int32_t material) {
  scene::CModel model;
  model.m_name = u"grid" + platform::FromUtf8(std::to_string(index));
  model.m_firstMaterial = material;
  model.m_facet = 59.5f;
  constexpr int n = 100;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      model.m_vertices.push_back({x * 10.0f, y * 10.0f, ((x * 7 + y * 3) % 11) * 1.0f});
    }
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      for (auto tri : {std::array{a, b, d}, std::array{a, d, c}}) {
        scene::CFace face;
        face.m_material = material;
        face.m_indices = {tri[0], tri[1], tri[2]};
        face.m_uvs = {{0, 0}, {1, 0}, {1, 1}};
        model.m_faces.push_back(face);
      }
    }
  }
  return model;
}

fs::path MakePackage() {
  const fs::path path = fs::temp_directory_path() / "varirer-bench-open.mrpak";
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_fileKind = u"mrpak";
  for (int t = 0; t < 4; ++t) {
    scene::CMaterial m;
    m.m_name = u"tex" + platform::FromUtf8(std::to_string(t));
    m.m_color = {1, 1, 1, 1};
    m.m_texture = m.m_name + u".png";
    m.m_width = m.m_height = 2048;
    m.m_channels = 4;
    m.m_pixels = std::make_shared<scene::PixelBuffer>(2048u * 2048u * 4u);
    for (std::size_t i = 0; i < m.m_pixels->size(); ++i) (*m.m_pixels)[i] = static_cast<std::uint8_t>(i * 31 + t);
    scene.m_materials.push_back(m);
  }
  scene::AppendRow(scene, rows, u"カメラ初期位置");
  scene.m_models.push_back(scene::CModel{});
  for (int i = 0; i < 50; ++i) {
    scene.m_models.push_back(GridModel(i, i % 4));
    scene::AppendRow(scene, rows, i == 0 ? u"Fukidashi" : u"model");
  }
  rows[1].SetWords(0, u"ベンチマーク");
  scene::CWavData music;
  music.m_name = u"music.wav";
  music.m_format = {1, 2, 44100, 176400, 4, 16, 0};
  music.m_samples = std::make_shared<scene::SampleBuffer>(176400u * 60u, 0x11);
  std::vector<scene::CWavData> sounds{music, scene::CWavData{}};
  scene::SaveDocumentFile(path, scene, rows, &sounds);
  return path;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the calling thread, in ms. The opening thread's share is the open's critical
// path: on a machine shared with other work it holds steadier than the wall clock, which also
// counts the time the thread waited for a core.
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main() {
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  std::printf("building the package...\n");
  const fs::path path = MakePackage();
  std::printf("package: %.1f MB\n", static_cast<double>(fs::file_size(path)) / 1e6);

  std::string error;
  auto context = gpu::EglContext::Create(&error);
  if (!context) {
    std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
    return 1;
  }
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  scene.m_bufferWidth = 1280;
  scene.m_bufferHeight = 720;
  engine::CRenderer renderer(scene, rows, engine::ProgramKind::Player);
  if (gpu::Failed(renderer.CreateDeviceResources())) {
    std::fprintf(stderr, "the renderer could not start\n");
    return 1;
  }
  engine::audio::TheAudio() = std::make_unique<engine::audio::CAudio>();

  constexpr int kRuns = 5;
  std::map<std::string, double> best;
  std::vector<std::string> order;
  double bareRead = 0, bareReadCpu = 0, openCpu = 0;
  // The first read and open of the process, which find no memory freed before them: what a
  // reader waits for when the Player starts on a package.
  double firstRead = 0, firstOpen = 0;
  for (int run = 0; run < kRuns; ++run) {
    {
      // The peer: the same file read by the archive alone, into the same scene emptied as the
      // open empties it, so that both reads find the same memory freed before them.
      scene.ResetScene();
      rows.clear();
      std::vector<scene::CWavData> sounds;
      scene.m_fileKind = u"mrpak";
      const auto readStart = Clock::now();
      const double cpuStart = ThreadCpuMs();
      scene::LoadDocumentFile(path, scene, rows, &sounds);
      const double ms = Ms(Clock::now() - readStart);
      const double cpu = ThreadCpuMs() - cpuStart;
      if (run == 0) firstRead = ms;
      if (run == 0 || ms < bareRead) bareRead = ms;
      if (run == 0 || cpu < bareReadCpu) bareReadCpu = cpu;
    }
    std::map<std::string, double> times;
    auto last = Clock::now();
    const auto start = last;
    const double cpuStart = ThreadCpuMs();
    const auto outcome = player::OpenPackage(
        platform::FromUtf8(path.string()), scene, rows, engine::audio::TheAudio().get(), &renderer,
        [&](std::string_view phase) {
          const auto now = Clock::now();
          times[std::string(phase)] = Ms(now - last);
          if (run == 0) order.emplace_back(phase);
          last = now;
        });
    if (!outcome.loaded) {
      std::fprintf(stderr, "the package did not open\n");
      return 1;
    }
    renderer.RenderFrame();
    std::vector<std::uint8_t> pixels;
    std::uint32_t w = 0, h = 0;
    renderer.ReadFrame(pixels, w, h);  // waits for the frame to finish
    times["first frame"] = Ms(Clock::now() - last);
    times["whole"] = Ms(Clock::now() - start);
    if (run == 0) firstOpen = times["whole"];
    const double cpu = ThreadCpuMs() - cpuStart;
    if (run == 0 || cpu < openCpu) openCpu = cpu;
    if (run == 0) order.insert(order.end(), {"first frame", "whole"});
    for (const auto& [name, ms] : times) {
      if (run == 0 || ms < best[name]) best[name] = ms;
    }
  }
  std::printf("\nphase                 ms (best of %d)\n", kRuns);
  for (const auto& name : order) std::printf("  %-20s %8.1f\n", name.c_str(), best[name]);
  std::printf("\n  %-20s %8.1f\n", "archive read alone", bareRead);
  std::printf("\nwhole / archive read alone: %.2f (goal: at most 2)\n", best["whole"] / bareRead);
  std::printf("by the opening thread's processor time: %.1f / %.1f ms = %.2f\n", openCpu,
              bareReadCpu, openCpu / bareReadCpu);
  std::printf("first of the process: archive read alone %.1f ms, open %.1f ms\n", firstRead,
              firstOpen);
  renderer.ReleaseDeviceResources();
  engine::audio::TheAudio().reset();
  fs::remove(path);
  return 0;
}
