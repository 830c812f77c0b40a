// The panes inside the real Varirer under Xvfb, on the demo story: grid clicks and a drag key a
// model row, a double-click on a balloon cell opens the words dialog whose typed words are kept,
// a value typed into the coordinate pane is taken when the focus leaves, and the saved document
// read back through the archive differs from the opened one by exactly those edits.
#include <gtest/gtest.h>

#include <optional>

#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/support/RowDifference.h"
#include "tests/support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;
using testsupport::XSession;

constexpr int kScreenW = 1100, kScreenH = 700;

constexpr int kModelRow = 3;    // "Robo"
constexpr int kBalloonRow = 5;  // "Fukidashi_Usagi"

bool ReadStory(const fs::path& path, scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  try {
    scene.m_fileKind = u"varirer";
    scene::LoadDocumentFile(path, scene, rows, nullptr);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

using testsupport::RowDifference;

// The top-left corner of the grid's client area: the red current-frame line of frame 0 runs down
// its whole height 204 pixels right of it. Searched in the top band of the screen only.
std::optional<Point> FindGrid(const XSession& session, const std::vector<unsigned char>& screen) {
  for (int x = 0; x < session.Width(); ++x) {
    int top = -1, run = 0;
    for (int y = 0; y < 320; ++y) {
      const auto p = session.Pixel(screen, {x, y});
      if (p[0] > 240 && p[1] < 20 && p[2] < 20) {
        if (run == 0) top = y;
        if (++run >= 100) return Point{x - 204, top};
      } else {
        run = 0;
      }
    }
  }
  return std::nullopt;
}

// The middle of the coordinate pane's x box: the first white run below the grid's top, in the
// column 150 pixels into the pane.
std::optional<Point> FindCoordinateX(const XSession& session,
                                     const std::vector<unsigned char>& screen, Point grid,
                                     int paneLeft) {
  const int x = paneLeft + 150;
  for (int y = grid.y; y < grid.y + 80; ++y) {
    bool white = true;
    for (int dy = 0; dy < 8 && white; ++dy) {
      const auto p = session.Pixel(screen, {x, y + dy});
      white = p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    if (white) return Point{x, y + 6};
  }
  return std::nullopt;
}

TEST(VarirerPanes, GridWordsAndCoordinateEditsReachTheSavedDocument) {
  e2e::ScratchFolder scratch("editor-panes-varirer");
  testsupport::ProgramResult built;
  const fs::path document = e2e::BuildDemoDocument(scratch.Path(), built);
  ASSERT_EQ(built.status, 0) << built.err;
  scene::DOrezErodoz3O before;
  scene::RowList beforeRows;
  ASSERT_TRUE(ReadStory(document, before, beforeRows));
  ASSERT_EQ(beforeRows[kBalloonRow].m_name, u"Fukidashi_Usagi");

  XSession x(kScreenW, kScreenH, scratch.Path() / "x-session");
  if (!x.Started()) GTEST_SKIP() << "Xvfb did not start";
  x.Start(std::string(VARIRER_BIN_DIR) + "/Varirer", {document.string()}, scratch.Path() / "home",
          scratch.Path() / "varirer.log", {"LANG=C.UTF-8"});
  // The title names the document once it was opened: after the window's OpenGL set-up, which
  // llvmpipe makes slow on a busy machine.
  const std::string window = x.WaitForWindow("Demo.varirer - Vurur Varirer 2.2", 90s);
  ASSERT_FALSE(window.empty()) << x.Diagnosis("the document did not open");
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the window did not take the focus");
  const auto geometry = x.Geometry(window);
  ASSERT_TRUE(geometry) << x.Diagnosis("the window has no geometry");

  // The grid shows once the window has painted.
  std::vector<unsigned char> first;
  std::optional<Point> grid;
  x.WaitWhileRunning(
      [&] {
        first = x.ScreenPixels();
        return (grid = FindGrid(x, first)).has_value();
      },
      60s);
  ASSERT_TRUE(grid) << x.Diagnosis("no current-frame line in the top band");
  const auto coordinateX = FindCoordinateX(x, first, *grid, geometry->x);
  ASSERT_TRUE(coordinateX) << x.Diagnosis("no coordinate box left of the grid");
  auto cell = [&](int f, int r) {
    return Point{grid->x + 200 + 8 * f + 4, grid->y + 20 + 20 * r + 5};
  };
  // The current-frame line has reached the frame under point p.
  auto settled = [&](Point p) {
    const int frame = (p.x - grid->x - 200) / 8;
    EXPECT_TRUE(x.WaitForPixel({grid->x + 204 + 8 * frame, grid->y + 12}, {255, 0, 0}))
        << "the grid did not follow the drag to frame " << frame;
  };

  // Keys on the model row beyond its cells: two clicks and a drag across frames 16 to 19.
  x.Click(cell(12, kModelRow));
  x.Click(cell(14, kModelRow));
  x.Drag({cell(16, kModelRow), cell(17, kModelRow), cell(18, kModelRow), cell(19, kModelRow)}, 1,
         settled);

  // A balloon cell: the words dialog.
  const std::string dialog = x.DoubleClickFor(cell(13, kBalloonRow), "台詞入力ダイアログ");
  ASSERT_FALSE(dialog.empty()) << x.Diagnosis("the words dialog did not open");
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the words dialog is not active");
  x.Type("Hello balloon");
  x.Key("Tab");
  x.Key("Return");
  ASSERT_TRUE(x.WaitGone("台詞入力ダイアログ")) << x.Diagnosis("the dialog stayed open");

  // The model's key at frame 12, then its first value typed into the coordinate pane.
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the window did not take the focus");
  x.Click(cell(12, kModelRow));
  x.Click(*coordinateX);
  // Ctrl+A is the window's 次へ even here: the box's text is selected with the keys that move in it.
  x.Key("End");
  x.Key("shift+Home");
  x.Type("12.5");
  x.Key("Tab");

  // A block outline for the picture.
  x.Drag({cell(11, 1), cell(15, kModelRow)}, 3, settled);
  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "varirer-panes.png", true);

  const auto saved = fs::last_write_time(document);
  ASSERT_TRUE(x.KeyUntil(window, "ctrl+s", [&] { return fs::last_write_time(document) != saved; }))
      << x.Diagnosis("the document was not saved");

  // The opened story with the same edits. The editor starts in rotation mode.
  scene::RowList expected = beforeRows;
  auto& model = expected[kModelRow];
  for (int f : {12, 14, 16, 17, 18}) model.MakeKey(f);
  model.m_cells[12].m_motion.m_rotation.x = 12.5f;
  auto& balloon = expected[kBalloonRow];
  balloon.SetWords(13, u"Hello balloon");
  balloon.SetSkipMode(13, 0);
  balloon.SetTargetFrame(13, 0);
  balloon.SetCameraAction(13, 0);

  scene::DOrezErodoz3O after;
  scene::RowList afterRows;
  ASSERT_TRUE(ReadStory(document, after, afterRows));
  EXPECT_EQ(RowDifference(expected, afterRows), "");
  for (std::size_t r = 0; r < afterRows.size(); ++r) {
    EXPECT_EQ(afterRows[r].m_lock, beforeRows[r].m_lock) << r;
  }
}

}  // namespace
