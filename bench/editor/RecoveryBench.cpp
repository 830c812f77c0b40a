// The recovery copy on the undo benchmark's story: 50 rows x 1,000 key frames. Prints the time
// the window's thread spends per copy (the snapshot alone, goal < 2 ms) after a single-cell edit
// behind an undo step, and for a story just opened (no history yet), then the time the writer
// thread takes to write the copy beside a plain save of the same story.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "editor/RecoverySnapshot.h"
#include "editor/UndoHistory.h"
#include "scene/Document.h"

namespace {

constexpr int kRows = 50;
constexpr int kFrames = 1000;
constexpr int kCopies = 200;
constexpr int kWrites = 15;

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMilliseconds() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Times {
  double cpu = 0, wall = 0;
};

// The median of each, over the runs of work.
template <typename Work>
Times Median(int runs, Work&& work) {
  std::vector<double> cpu, wall;
  for (int i = 0; i < runs; ++i) {
    const double c = CpuMilliseconds(), w = WallMilliseconds();
    work(i);
    cpu.push_back(CpuMilliseconds() - c);
    wall.push_back(WallMilliseconds() - w);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

void FillStory(scene::RowList& rows) {
  rows.assign(kRows, scene::CTimeLine{});
  for (int r = 0; r < kRows; ++r) {
    rows[r].m_name = u"Row";
    rows[r].m_cells.assign(kFrames, scene::CTimeLineData::Key());
    for (int f = 0; f < kFrames; ++f) {
      rows[r].m_cells[f].m_motion.m_position.x = static_cast<float>(r * kFrames + f);
    }
  }
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("recovery-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);

  scene::DOrezErodoz3O scene;
  scene.m_fileKind = u"varirer";
  scene::RowList rows;
  FillStory(rows);

  // A story just opened: the editor records the rows' states once, as part of the open, so that
  // a copy taken before any undo step (an edit in the coordinate pane, say) shares the cells.
  const Times opened = Median(1, [&](int) { editor::RecordRowStates(rows); });
  const Times openedAgain =
      Median(kCopies, [&](int) { editor::TakeRecoverySnapshot(scene, rows); });

  // Editing: an undo step and a one-cell edit between copies; the snapshot alone is timed. The
  // copy before is still held (the writer holds it until it is written).
  std::mt19937 random(7);
  std::vector<double> cpu, wall;
  editor::RecoverySnapshot held;
  for (int i = 0; i < kCopies; ++i) {
    scene.m_frame = static_cast<std::int32_t>(random() % kFrames);
    scene.m_selectedRow = static_cast<std::int32_t>(random() % kRows);
    editor::RecordUndoStep(scene, rows);
    rows[scene.m_selectedRow].m_cells[scene.m_frame].m_motion.m_position.y = static_cast<float>(i);
    const double c = CpuMilliseconds(), w = WallMilliseconds();
    editor::RecoverySnapshot taken = editor::TakeRecoverySnapshot(scene, rows);
    cpu.push_back(CpuMilliseconds() - c);
    wall.push_back(WallMilliseconds() - w);
    held = std::move(taken);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());

  const editor::RecoverySnapshot last = editor::TakeRecoverySnapshot(scene, rows);
  const Times copy =
      Median(kWrites, [&](int) { editor::WriteRecoverySnapshot(folder / "copy.varirer", last); });
  const Times save = Median(kWrites, [&](int) {
    scene::SaveDocumentFile(folder / "saved.varirer", scene, rows, nullptr);
  });
  const auto bytes = fs::file_size(folder / "copy.varirer");
  const bool same = bytes == fs::file_size(folder / "saved.varirer");
  fs::remove_all(folder);

  std::printf("recovery copy: %d rows x %d frames (%.1f MB as a document), medians\n", kRows,
              kFrames, static_cast<double>(bytes) / (1024.0 * 1024.0));
  const auto line = [](const char* what, double cpuMs, double wallMs, const char* goal) {
    std::printf("  %-48s %9.4f ms  (wall clock %9.4f ms)%s\n", what, cpuMs, wallMs, goal);
  };
  line("window thread per copy (snapshot), after an edit", cpu[cpu.size() / 2],
       wall[wall.size() / 2], "   goal < 2 ms");
  line("  slowest of the copies", cpu.back(), wall.back(), "");
  line("window thread per copy after an open, no step", openedAgain.cpu, openedAgain.wall, "");
  line("  rows' states recorded once, part of the open", opened.cpu, opened.wall, "");
  line("writer thread, copy written (processor)", copy.cpu, copy.wall, "");
  line("plain save of the same story (processor)", save.cpu, save.wall, "");
  std::printf("  copy and save have the same size: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
