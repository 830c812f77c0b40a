/*
 * Times the player's renderer on a packaged story. It sizes the scene's buffer to width x height,
 * makes the renderer's device objects, then opens the package into the scene and rows. It then
 * walks every frame passes + 1 times and draws each frame 1 + kRedraws times. Every failure after
 * the device objects exist releases them before returning false.
 */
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

namespace {
constexpr int kRedraws = 4;
}  // namespace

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

  // The timeline length is the cell count of the first row.
  times.frames = static_cast<int>(rows[0].m_cells.size());
  std::vector<double> arrivals, redraws;
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  // Pass 0 is drawn but not recorded. With passes = 3 and 100 frames, that gives 300 arrivals and
  // 1,200 redraws, so draws is 1,500.
  for (int pass = 0; pass < passes + 1; ++pass) {  // the first pass warms up
    for (std::int32_t frame = 0; frame < times.frames; ++frame) {
      // What the player does on the tick that moves to the frame; later ticks draw it again
      // while the reader reads.
      scene.m_frame = frame;
      scene::ApplyFrameAnimations(scene, rows);
      scene::UpdateVisibility(scene, rows);
      // The camera moves only on key frames of the first row. Between keys it keeps the last key's
      // motion.
      if (rows[0].IsKey(frame)) scene.m_viewCamera = rows[0].m_cells[frame].m_motion;
      for (int draw = 0; draw < 1 + kRedraws; ++draw) {
        const auto start = Clock::now();
        if (gpu::Failed(renderer.RenderFrame()) ||
            gpu::Failed(renderer.ReadFrame(pixels, w, h))) {
          *why = "a frame of " + package.string() + " cannot be drawn";
          renderer.ReleaseDeviceResources();
          return false;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (pass > 0) (draw == 0 ? arrivals : redraws).push_back(ms);
      }
    }
  }
  renderer.ReleaseDeviceResources();
  times.draws = static_cast<int>(arrivals.size() + redraws.size());
  // With no timed draws (passes 0, or a story with no frames) the result is still true, and the
  // medians and slowest keep their earlier values.
  if (arrivals.empty() || redraws.empty()) return true;
  std::sort(arrivals.begin(), arrivals.end());
  std::sort(redraws.begin(), redraws.end());
  // For an even count, size / 2 picks the upper of the two middle values.
  times.arrivalMedian = arrivals[arrivals.size() / 2];
  times.median = redraws[redraws.size() / 2];
  times.slowest = std::max(arrivals.back(), redraws.back());
  return true;
}

}  // namespace bench
