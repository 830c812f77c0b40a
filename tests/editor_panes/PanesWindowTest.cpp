// The panes in a real window under Xvfb: clicks and a drag in the grid key a model row, a
// double-click on a balloon cell opens the words dialog whose typed words are kept, a value typed
// into the coordinate pane is taken when the focus leaves, a right drag outlines a block; the
// story written through the archive holds exactly those edits, and the grid shows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <set>
#include <sstream>

#include "scene/Document.h"
#include "tests/support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;
using testsupport::XSession;

constexpr int kScreenW = 1100, kScreenH = 700;

// A session on a server of the test's own, in a scratch folder named for the process.
fs::path SessionDir() {
  return fs::temp_directory_path() / ("editor-panes-x-" + std::to_string(::getpid()));
}

// Starts the panes' host on the document; its HOME and output in the session's folder.
void StartHost(XSession& x, const fs::path& document) {
  x.Start(EDITOR_PANES_HOST, {document.string()}, x.Dir() / "home", x.Dir() / "program.log",
          {"LANG=C.UTF-8"});
}

// The two numbers after "name " in the host's output.
std::optional<Point> Reported(XSession& x, const std::string& name) {
  std::istringstream lines(x.Output());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    Point p;
    if (words >> first && first == name && words >> p.x >> p.y) return p;
  }
  return std::nullopt;
}

std::set<int> Keys(const scene::CTimeLine& row) {
  std::set<int> keys;
  for (int f = 0; f < static_cast<int>(row.m_cells.size()); ++f) {
    if (row.IsKey(f)) keys.insert(f);
  }
  return keys;
}

bool Near(std::array<int, 3> pixel, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - want[i]) > 8) return false;
  }
  return true;
}

TEST(PanesWindow, GridClicksWordsAndCoordinatesReachTheSavedStory) {
  XSession x(kScreenW, kScreenH, SessionDir());
  if (!x.Started()) GTEST_SKIP() << "Xvfb did not start";
  const auto document = x.Dir() / "Edited.varirer";
  StartHost(x, document);
  ASSERT_TRUE(x.WaitForOutput("ready", 60s)) << x.Diagnosis("the window did not come up");
  const auto grid = Reported(x, "grid");
  const auto coordinateX = Reported(x, "coordinateX");
  ASSERT_TRUE(grid && coordinateX) << x.Diagnosis("the host did not report its panes");
  const std::string window = x.WaitForWindow("Panes");
  ASSERT_FALSE(window.empty()) << x.Diagnosis("no window named Panes");
  // The middle of frame f's column in row r.
  auto cell = [&](int f, int r) {
    return Point{grid->x + 200 + 8 * f + 4, grid->y + 20 + 20 * r + 10};
  };
  // The current-frame line has reached the frame under point p.
  auto settled = [&](Point p) {
    const int frame = (p.x - grid->x - 200) / 8;
    EXPECT_TRUE(x.WaitForPixel({grid->x + 204 + 8 * frame, grid->y + 12}, {255, 0, 0}))
        << "the grid did not follow the drag to frame " << frame;
  };

  // Keys on the model row: two clicks and a drag across frames 7 to 10.
  x.Click(cell(3, 1));
  x.Click(cell(5, 1));
  x.Drag({cell(7, 1), cell(8, 1), cell(9, 1), cell(10, 1)}, 1, settled);

  // The balloon row: a double-click opens the words dialog.
  const std::string dialog = x.DoubleClickFor(cell(4, 2), "台詞入力ダイアログ");
  ASSERT_FALSE(dialog.empty()) << x.Diagnosis("the words dialog did not open");
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the words dialog is not active");
  x.Type("Hello balloon");
  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "words-dialog.png", true);
  x.Key("Tab");     // from the words to the radio buttons
  x.Key("Return");  // the default button, OK
  ASSERT_TRUE(x.WaitGone("台詞入力ダイアログ")) << x.Diagnosis("the dialog stayed open");

  // Select the model's key at frame 3 and type its rotation x.
  x.Click(cell(3, 1));
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the window did not take the focus");
  x.Click(*coordinateX);
  x.Key("ctrl+a");
  x.Type("12.5");
  x.Key("Tab");  // the focus leaves the box: the value is taken

  // The camera row: the press keys the new camera, the double-click opens the script editor,
  // whose bare words are dropped on OK.
  const std::string script = x.DoubleClickFor(cell(8, 0), "スクリプトエディタ");
  ASSERT_FALSE(script.empty()) << x.Diagnosis("the script editor did not open");
  ASSERT_TRUE(x.Focus(script)) << x.Diagnosis("the script editor is not active");
  x.Type("x = 1;");
  x.Key("Return");
  x.Type("bare words");
  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "script-editor.png", true);
  x.Key("Tab");  // to the OK button
  x.Key("Return");
  ASSERT_TRUE(x.WaitGone("スクリプトエディタ")) << x.Diagnosis("the editor stayed open");
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the window did not take the focus");

  // A right drag outlines a block from frame 2 of row 1 to frame 6 of row 3.
  x.Drag({cell(2, 1), cell(4, 2), cell(6, 3)}, 3, settled);

  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "panes-window.png", true);
  const auto screen = x.ScreenPixels();
  // The current-frame line (frame 6) in the header, the block's left edge, a key, a lock box.
  EXPECT_TRUE(Near(x.Pixel(screen, {grid->x + 204 + 8 * 6, grid->y + 12}), {255, 0, 0}));
  EXPECT_TRUE(Near(x.Pixel(screen, {grid->x + 216, grid->y + 70}), {0, 255, 0}));
  EXPECT_TRUE(Near(x.Pixel(screen, cell(5, 1)), {200, 200, 200}));
  EXPECT_TRUE(Near(x.Pixel(screen, {grid->x + 180, grid->y + 50}), {0, 0, 0}));
  EXPECT_TRUE(Near(x.Pixel(screen, cell(11, 1)), {255, 255, 255}));

  const auto saved = [&] { return x.Output().find("saved\n") != std::string::npos; };
  ASSERT_TRUE(x.KeyUntil(window, "ctrl+s", saved))
      << x.Diagnosis("the story was not written");

  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene::LoadDocumentFile(document, scene, rows, nullptr);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].m_name, u"少女モデル");
  EXPECT_EQ(Keys(rows[0]), (std::set<int>{0, 8}));
  EXPECT_EQ(rows[0].m_cells[8].m_motion.m_position, (scene::Float3{0, -200, -1000}));
  EXPECT_EQ(rows[0].m_cells[8].m_words, u"x = 1;");
  EXPECT_EQ(Keys(rows[1]), (std::set<int>{0, 3, 5, 7, 8, 9}));
  EXPECT_EQ(Keys(rows[2]), (std::set<int>{0, 4}));
  EXPECT_EQ(Keys(rows[3]), (std::set<int>{0}));
  EXPECT_EQ(rows[2].m_cells[4].m_words, u"Hello balloon");
  EXPECT_EQ(rows[2].m_cells[4].m_skipMode, 0);
  // The editor starts in rotation mode: the typed x is the key's rotation about x.
  EXPECT_EQ(rows[1].m_cells[3].m_motion.m_rotation, (scene::Float3{12.5f, 0, 0}));
  EXPECT_EQ(rows[1].m_cells[5].m_motion, scene::CMotion{});
  for (const auto& row : rows) EXPECT_FALSE(row.m_lock);
}

TEST(PanesWindow, SettingsDialogRefusesATextThatIsNoNumber) {
  XSession x(kScreenW, kScreenH, SessionDir());
  if (!x.Started()) GTEST_SKIP() << "Xvfb did not start";
  StartHost(x, x.Dir() / "Unused.varirer");
  ASSERT_TRUE(x.WaitForOutput("ready", 60s)) << x.Diagnosis("the window did not come up");
  const std::string window = x.WaitForWindow("Panes");
  ASSERT_FALSE(window.empty()) << x.Diagnosis("no window named Panes");
  std::string dialog;
  x.KeyUntil(window, "ctrl+e", [&] { return !(dialog = x.FindWindow("^設定")).empty(); });
  ASSERT_FALSE(dialog.empty()) << x.Diagnosis("the settings dialog did not open");
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the settings dialog is not active");
  // The move time box takes digits only; the font size box (the fifth) takes any text.
  x.Key("ctrl+a");
  x.Type("5x00");
  for (int i = 0; i < 4; ++i) x.Key("Tab");
  x.Key("ctrl+a");
  x.Type("big");
  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "settings-dialog.png", true);
  x.Key("Return");
  const std::string message = x.WaitForWindow("^Varirer$");
  ASSERT_FALSE(message.empty()) << x.Diagnosis("no message refused the font size");
  x.Screenshot(fs::path(EDITOR_PANES_ARTIFACTS) / "settings-message.png", true);
  ASSERT_TRUE(x.Focus(message)) << x.Diagnosis("the message is not active");
  x.Key("Return");
  ASSERT_TRUE(x.WaitGone("^Varirer$")) << x.Diagnosis("the message stayed");
  // The dialog stays open with the font size box selected: a number now, and OK.
  ASSERT_FALSE(x.WaitForWindow("^設定").empty());
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the settings dialog is not active again");
  x.Type("8");
  x.Key("Return");
  ASSERT_TRUE(x.WaitForOutput("settings ", 60s)) << x.Diagnosis("the dialog did not close");
  // Typed 500 (the letter never reached the box) and font size 8, as the command stores them.
  EXPECT_TRUE(x.WaitForOutput("settings 1000 1500 30 WAV 10 1 100000", 1s));
}

}  // namespace
