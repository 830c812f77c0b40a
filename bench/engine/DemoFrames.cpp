#include "DemoFrames.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/render/CRenderer.h"
#include "gpu/Result.h"
#include "platform/Encoding.h"
#include "player/PackageOpen.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace bench {

bool TimeDemoFrames(const std::filesystem::path& package, const std::filesystem::path& shader,
                    std::int32_t width, std::int32_t height, int passes, DemoFrameTimes& times,
                    std::string* why) {
  using Clock = std::chrono::steady_clock;
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_bufferWidth = width;
  scene.m_bufferHeight = height;
  engine::CRenderer renderer(scene, rows, engine::ProgramKind::Player);
  renderer.SetShaderPath(shader);
  if (gpu::Failed(renderer.CreateDeviceResources())) {
    *why = "the player's graphics objects cannot be made";
    return false;
  }
  const player::OpenOutcome opened = player::OpenPackage(
      platform::FromUtf8(package.string()), scene, rows, nullptr, &renderer);
  if (!opened.loaded || rows.empty()) {
    *why = package.string() + " cannot be opened";
    renderer.ReleaseDeviceResources();
    return false;
  }

  times.frames = static_cast<int>(rows[0].m_cells.size());
  std::vector<double> drawn;
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  for (int pass = 0; pass < passes + 1; ++pass) {  // the first pass warms up
    for (std::int32_t frame = 0; frame < times.frames; ++frame) {
      const auto start = Clock::now();
      // What the player does on a tick that moves to the frame, then the frame itself.
      scene.m_frame = frame;
      scene::ApplyFrameAnimations(scene, rows);
      scene::UpdateVisibility(scene, rows);
      if (rows[0].IsKey(frame)) scene.m_viewCamera = rows[0].m_cells[frame].m_motion;
      if (gpu::Failed(renderer.RenderFrame()) ||
          gpu::Failed(renderer.ReadFrame(pixels, w, h))) {
        *why = "a frame of " + package.string() + " cannot be drawn";
        renderer.ReleaseDeviceResources();
        return false;
      }
      if (pass > 0) {
        drawn.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    }
  }
  renderer.ReleaseDeviceResources();
  times.draws = static_cast<int>(drawn.size());
  if (drawn.empty()) return true;
  std::sort(drawn.begin(), drawn.end());
  times.median = drawn[drawn.size() / 2];
  times.slowest = drawn.back();
  return true;
}

}  // namespace bench
