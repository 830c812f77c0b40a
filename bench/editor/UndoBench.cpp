// The undo history on a long story: 50 rows x 1,000 key frames, 10,000 single-cell edits each
// behind an undo step, then every step undone and redone. Prints the time per step of each phase
// and the peak memory beside what the same history would take as full copies of every row at
// every step. Goals: under 100 MB, under 1 ms a step.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "editor/UndoHistory.h"

namespace {

constexpr int kRows = 50;
constexpr int kFrames = 1000;
constexpr int kEdits = 10000;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Milliseconds per step, as processor time of this thread (the machine may be shared, so the
// wall-clock time is printed beside it).
struct PerStep {
  double cpu = 0, wall = 0;
};

template <typename Work>
PerStep MillisecondsPerStep(int steps, Work&& work) {
  const double cpuStart = CpuMilliseconds();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) work(i);
  const auto end = std::chrono::steady_clock::now();
  return {(CpuMilliseconds() - cpuStart) / steps,
          std::chrono::duration<double, std::milli>(end - start).count() / steps};
}

}  // namespace

int main() {
  scene::DOrezErodoz3O scene;
  scene::RowList rows(kRows);
  for (int r = 0; r < kRows; ++r) {
    rows[r].m_name = u"Row";
    rows[r].m_cells.assign(kFrames, scene::CTimeLineData::Key());
    for (int f = 0; f < kFrames; ++f) {
      rows[r].m_cells[f].m_motion.m_position.x = static_cast<float>(r * kFrames + f);
    }
  }
  const double storyMegabytes = PeakMegabytes();

  std::mt19937 random(7);
  const PerStep edit = MillisecondsPerStep(kEdits, [&](int i) {
    scene.m_frame = static_cast<std::int32_t>(random() % kFrames);
    scene.m_selectedRow = static_cast<std::int32_t>(random() % kRows);
    editor::RecordUndoStep(scene, rows);
    auto& cell = rows[scene.m_selectedRow].m_cells[scene.m_frame];
    cell.m_motion.m_position.y = static_cast<float>(i);
  });
  const PerStep undo = MillisecondsPerStep(kEdits, [&](int) { editor::Undo(scene, rows); });
  const bool restored = rows[0].m_cells[0].m_motion.m_position.y == 0.0f;
  const PerStep redo = MillisecondsPerStep(kEdits, [&](int) { editor::Redo(scene, rows); });
  const double peak = PeakMegabytes();

  // Full copies: every step holds every row's cell list (the cells plus the list's own header).
  const double fullCopy = static_cast<double>(kEdits) * kRows *
                          (kFrames * sizeof(scene::CTimeLineData) + sizeof(scene::CellList)) /
                          (1024.0 * 1024.0);

  std::printf("undo history: %d rows x %d frames, %d single-cell edits (cell %zu bytes)\n", kRows,
              kFrames, kEdits, sizeof(scene::CTimeLineData));
  std::printf("  edit step (record + edit): %8.4f ms   goal < 1 ms (wall clock %.4f ms)\n",
              edit.cpu, edit.wall);
  std::printf("  undo step:                 %8.4f ms   goal < 1 ms (wall clock %.4f ms)\n",
              undo.cpu, undo.wall);
  std::printf("  redo step:                 %8.4f ms   goal < 1 ms (wall clock %.4f ms)\n",
              redo.cpu, redo.wall);
  std::printf("  peak memory:               %8.1f MB   goal < 100 MB (story alone %.1f MB)\n", peak,
              storyMegabytes);
  std::printf("  full copies would hold:    %8.1f MB\n", fullCopy);
  std::printf("  undo all restored the story: %s\n", restored ? "yes" : "NO");
  return restored ? 0 : 1;
}
