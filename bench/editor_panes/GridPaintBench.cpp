// How long one repaint of the timeline grid takes on a full-HD pane with the most rows it draws:
// the paint plan, and the plan replayed into the off-screen image with the grid's font. During a
// drag the grid repaints on every mouse move, so both together should stay well inside one
// 60 Hz frame (16.7 ms).
#include <time.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "editor/shell/timeline/GridReplay.h"
#include "editor/shell/panes/PaneLook.h"
#include "editor/timeline/GridPaint.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace {

// Processor time of this process in milliseconds: on a shared machine the wall clock also counts
// the other programs' turns.
double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  for (int r = 0; r < 200; ++r) {
    scene::AppendRow(scene, rows, u"吹き出しFukidashi_" + std::u16string(1, u'A' + r % 26));
    for (int f = 0; f < 1000; f += 2) rows.back().MakeKey(f);
  }
  scene.m_frameCount = 1000;
  scene.m_frame = 120;
  scene.m_selectedRow = 10;
  editor::timeline::TimeLineGrid grid;
  grid.m_selection = {100, 5, 140, 30};
  const int width = 1920, height = 1080;
  const editor::timeline::SystemColors colors;

  constexpr int kRounds = 50;
  std::size_t steps = 0;
  double start = CpuMilliseconds();
  for (int i = 0; i < kRounds; ++i) {
    steps += editor::timeline::PlanGridPaint(scene, rows, grid, width, height, colors).size();
  }
  const double plan = (CpuMilliseconds() - start) / kRounds;

  QImage image(width, height, QImage::Format_RGB32);
  const QFont font = editor::shell::GridFont();
  const auto planned = editor::timeline::PlanGridPaint(scene, rows, grid, width, height, colors);
  start = CpuMilliseconds();
  for (int i = 0; i < kRounds; ++i) {
    QPainter painter(&image);
    painter.setFont(font);
    editor::shell::ReplayGridPaint(painter, planned);
  }
  const double replay = (CpuMilliseconds() - start) / kRounds;

  std::printf("grid %dx%d, 200 rows, %zu steps per repaint\n", width, height, steps / kRounds);
  std::printf("paint plan      %8.3f ms processor time\n", plan);
  std::printf("replay (image)  %8.3f ms processor time\n", replay);
  std::printf("repaint total   %8.3f ms   goal: below one 60 Hz frame, 16.7 ms\n", plan + replay);
  return 0;
}
