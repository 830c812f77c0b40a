// A first story made with the editor's window alone, following the help page's walk-through as a
// newcomer would: save it somewhere, take a background, a character and a speech balloon from the
// starter kit, place the bear and give the balloon its words, make the second page from the first
// with Ctrl+J, move the bear across and end the story on that page, add a sound from an Ogg file, save and run. Player
// then shows both pages with their models, and a click on the last balloon stays on the last
// page. The saved story is read back: every model travels with it in its models folder.
//
// With VARIRER_GUIDE_PICTURES set to a folder, the test also writes the help page's pictures of
// the walk-through there (tools/guide/take_screenshots.py does so).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Process.h"
#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/support/ProcessList.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;

constexpr int kScreenW = 1024, kScreenH = 768;

// What a Player window shows, counted over its client area (below the menu bar).
struct PageLook {
  int sky = 0;    // blue sky of the background
  int white = 0;  // the balloon
  int dark = 0;   // its words and rim
  std::vector<int> rgb;  // the area's pixels, for telling pages apart
  Point balloon;         // the middle of the largest white patch, the balloon, to click
};

PageLook LookAt(testsupport::XSession& x, const testsupport::WindowGeometry& window) {
  PageLook look;
  const auto screen = x.ScreenPixels();
  // Every second pixel of the area, and which of them are white.
  const int columns = window.width / 2, rows = (window.height - 40) / 2;
  std::vector<char> white(static_cast<std::size_t>(columns) * rows, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto p = x.Pixel(screen, {window.x + 2 * c, window.y + 40 + 2 * r});
      look.rgb.insert(look.rgb.end(), p.begin(), p.end());
      const bool isWhite = p[0] > 235 && p[1] > 235 && p[2] > 235;
      white[static_cast<std::size_t>(r) * columns + c] = isWhite;
      look.white += isWhite ? 1 : 0;
      look.dark += p[0] < 60 && p[1] < 60 && p[2] < 60 ? 1 : 0;
      look.sky += p[2] > 150 && p[2] > p[0] + 40 ? 1 : 0;
    }
  }
  // The balloon is the largest white patch (clouds are smaller ones): its middle is clicked.
  std::vector<int> component(white.size(), -1);
  std::size_t largest = 0;
  for (std::size_t start = 0; start < white.size(); ++start) {
    if (!white[start] || component[start] >= 0) continue;
    std::vector<std::size_t> patch{start};
    component[start] = static_cast<int>(start);
    long long sumC = 0, sumR = 0;
    for (std::size_t k = 0; k < patch.size(); ++k) {
      const int r = static_cast<int>(patch[k]) / columns, c = static_cast<int>(patch[k]) % columns;
      sumC += c, sumR += r;
      const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= rows || n[1] < 0 || n[1] >= columns) continue;
        const std::size_t i = static_cast<std::size_t>(n[0]) * columns + n[1];
        if (white[i] && component[i] < 0) {
          component[i] = static_cast<int>(start);
          patch.push_back(i);
        }
      }
    }
    if (patch.size() > largest) {
      largest = patch.size();
      const auto count = static_cast<long long>(patch.size());
      look.balloon = {window.x + 2 * static_cast<int>(sumC / count),
                      window.y + 40 + 2 * static_cast<int>(sumR / count)};
    }
  }
  return look;
}

// How many sampled pixels differ clearly between two looks at the same window.
int Changed(const PageLook& a, const PageLook& b) {
  if (a.rgb.size() != b.rgb.size()) return static_cast<int>(a.rgb.size());
  int changed = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) distance += std::abs(a.rgb[i + c] - b.rgb[i + c]);
    changed += distance > 60 ? 1 : 0;
  }
  return changed;
}

// A page with its models: the sky of the background, the balloon and its words.
void ExpectWholePage(testsupport::XSession& x, const PageLook& look, const std::string& page) {
  EXPECT_GT(look.sky, 1000) << x.Diagnosis("no sky on " + page);
  EXPECT_GT(look.white, 1000) << x.Diagnosis("no balloon on " + page);
  EXPECT_GT(look.dark, 50) << x.Diagnosis("no words or rim on " + page);
}

TEST(FirstStoryWindow, TheGuidesTwoPageStoryPlaysToItsLastPage) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path kit = fs::path(VARIRER_BIN_DIR) / "kit";
  ASSERT_TRUE(fs::is_directory(kit)) << kit;
  const char* pictures = std::getenv("VARIRER_GUIDE_PICTURES");
  e2e::ScratchFolder scratch{"first-story"};
  const fs::path folder = scratch.Path() / "story";
  fs::create_directories(folder);
  const fs::path document = folder / "First.varirer";
  const fs::path tune = scratch.Path() / "Tune.ogg";
  ASSERT_EQ(platform::RunToEnd("/usr/bin/ffmpeg",
                               {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "sine=frequency=660:duration=0.4", tune.string()}),
            "");

  testsupport::XSession x(kScreenW, kScreenH, scratch.Path() / "x-session");
  ASSERT_TRUE(x.Started()) << "Xvfb did not start";
  x.Start(std::string(VARIRER_BIN_DIR) + "/Varirer", {}, scratch.Path() / "home",
          scratch.Path() / "varirer.log", {"LANG=C.UTF-8"});
  std::string window = x.WaitForWindow("^無題 - Vurur Varirer 2.2$", 90s);
  ASSERT_FALSE(window.empty()) << x.Diagnosis("the editor did not open an untitled story");
  const auto geometry = x.Geometry(window);
  ASSERT_TRUE(geometry);

  // A picture of the walk-through for the help page, when asked for.
  const auto guideShot = [&](const std::string& shown, const std::string& name) {
    if (pictures != nullptr) EXPECT_TRUE(x.WindowShot(shown, fs::path(pictures) / name)) << name;
  };

  // Opens a dialog with a key to the main window, sent again until the dialog shows; the dialog
  // is then the active window.
  std::string dialog;
  const auto openDialog = [&](const std::string& keys, const std::string& title) {
    dialog.clear();
    x.KeyUntil(window, keys, [&] { return !(dialog = x.FindWindow(title)).empty(); });
    return !dialog.empty() && x.Focus(dialog);
  };

  // Save first: Save on an untitled story asks where.
  ASSERT_TRUE(openDialog("ctrl+s", "^名前を付けて保存$")) << x.Diagnosis("no save dialog");
  x.Type(document.string());
  x.Key("Return");
  ASSERT_TRUE(x.WaitWhileRunning([&] { return fs::exists(document); }, 60s))
      << x.Diagnosis("the story was not saved");

  // Three models from the kit; the dialog opens in the kit while the story has none.
  for (const char* model : {"Background.mqo", "Kuma.mrba", "FukidashiSpeech.mqo"}) {
    ASSERT_TRUE(openDialog("ctrl+i", "^開く$"))
        << x.Diagnosis(std::string("no import dialog for ") + model);
    x.Type((kit / model).string());
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^開く$")) << x.Diagnosis("the import dialog stayed");
    ASSERT_TRUE(x.WaitWhileRunning([&] { return fs::exists(folder / "models" / model); }, 60s))
        << x.Diagnosis(std::string("the kit's ") + model + " was not copied beside the story");
  }

  std::optional<Point> grid;
  x.WaitWhileRunning([&] { return (grid = GridOrigin(x, *geometry)).has_value(); }, 60s);
  ASSERT_TRUE(grid) << x.Diagnosis("no timeline grid");
  // Rows: the camera, Background, Kuma, FukidashiSpeech, each keyed on the first page only.
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the editor did not take the focus");

  // The balloon's words on page f; last: a click on the balloon does nothing ("何もしない", the
  // last of the four ways on), so that the story ends on that page.
  const auto writeWords = [&](int f, const std::string& words, bool last) {
    dialog = x.DoubleClickFor(GridCell(*grid, f, 3), "台詞入力ダイアログ");
    if (dialog.empty() || !x.Focus(dialog)) return false;
    x.Key("ctrl+a");
    x.Type(words);
    x.Key("Tab");  // to the checked way on, "次のフレーム"
    if (last) {
      x.Key("Down");
      x.Key("Down");
      x.Key("Down");
      guideShot(dialog, "first-story-last-words.png");
    }
    x.Key("Return");
    return x.WaitGone("台詞入力ダイアログ");
  };

  // The bear's X on page f, typed into the coordinate pane in translation mode (Ctrl+T).
  std::vector<Point> boxes;
  const auto placeBear = [&](int f, const std::string& bearX) {
    x.Click(GridCell(*grid, f, 2));
    ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the editor did not take the focus");
    x.Key("ctrl+t");
    ASSERT_TRUE(x.WaitWhileRunning(
        [&] { return (boxes = CoordinateBoxes(x, *geometry)).size() == 3; }, 30s))
        << x.Diagnosis("the coordinate pane's boxes are not on the screen");
    x.Click(boxes[0]);
    x.Key("End");
    x.Key("shift+Home");
    x.Type(bearX);
    x.Key("Return");
  };

  // Page 1: the bear to the left of the balloon, and the balloon's words; a click on it goes on
  // to the next page.
  ASSERT_NO_FATAL_FAILURE(placeBear(0, "-150"));
  ASSERT_TRUE(writeWords(0, "Hello!", false)) << x.Diagnosis("the words of page 1");

  // Page 2 from page 1: Ctrl+J copies the column. Sent once, to the window the program has made
  // active: a second key would add a third page.
  const auto emptyCell = x.Pixel(x.ScreenPixels(), GridCell(*grid, 1, 2));
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the editor did not take the focus");
  x.Key("ctrl+j");
  ASSERT_TRUE(x.WaitWhileRunning(
      [&] { return x.Pixel(x.ScreenPixels(), GridCell(*grid, 1, 2)) != emptyCell; }, 60s))
      << x.Diagnosis("Ctrl+J made no second page");

  // On page 2 the bear crosses to the right, and the balloon says goodbye and ends the story.
  ASSERT_NO_FATAL_FAILURE(placeBear(1, "150"));
  ASSERT_TRUE(writeWords(1, "Bye!", true)) << x.Diagnosis("the words of page 2");
  guideShot(window, "first-story-two-pages.png");

  // A sound from an Ogg file: the right button below the balloon row's sound list, then the
  // menu's one entry, which opens under the pointer. A menu that had not opened yet when the
  // entry was clicked is closed and asked for again.
  const Point below{geometry->x + 60, geometry->y + geometry->height - 60};
  const auto addSound = [&] {
    if (!x.Focus(window, testsupport::XSession::kResendFocusWait)) return false;
    x.Key("Escape");
    x.Click(below, 3);
    x.Click({below.x + 40, below.y + 10});
    return true;
  };
  x.SendUntil(addSound,
              [&] { return !(dialog = x.FindWindow("^サウンドファイルを追加$")).empty(); });
  ASSERT_FALSE(dialog.empty()) << x.Diagnosis("no dialog to add a sound");
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the sound dialog did not take the focus");
  x.Type(tune.string());
  x.Key("Return");
  ASSERT_TRUE(x.WaitWhileRunning([&] { return fs::exists(folder / "WAV" / "Tune.wav"); }, 60s))
      << x.Diagnosis("the Ogg file did not become a sound of the story");

  // Save, and run it in the player.
  const auto saved = fs::last_write_time(document);
  std::this_thread::sleep_for(20ms);  // a later write time than the one before
  ASSERT_TRUE(x.KeyUntil(window, "ctrl+s", [&] { return fs::last_write_time(document) != saved; }))
      << x.Diagnosis("the story was not saved again");
  // Run once only: a second key would start a second Player.
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the editor did not take the focus");
  x.Key("ctrl+u");
  const fs::path package = folder / "Main.mrpak";
  ASSERT_TRUE(x.WaitWhileRunning([&] { return fs::exists(package); }, 60s))
      << x.Diagnosis("Run wrote no package");
  std::vector<pid_t> players;
  testsupport::WaitUntil(
      [&] {
        return !(players = testsupport::ProcessesOf(fs::path(VARIRER_BIN_DIR) / "Player",
                                                    package.string()))
                    .empty();
      },
      60s);
  struct EndPlayers {
    std::vector<pid_t>& pids;
    ~EndPlayers() {
      for (pid_t pid : pids) ::kill(pid, SIGTERM);
    }
  } endPlayers{players};

  // Player shows page 1 with all its models once the first balloon is drawn.
  const std::string player = x.WaitForWindow("Vurur Varirer Player", 60s);
  ASSERT_FALSE(player.empty()) << x.Diagnosis("Player did not show the story");
  const auto shown = x.Geometry(player);
  ASSERT_TRUE(shown);
  PageLook page1;
  x.WaitWhileRunning(
      [&] {
        page1 = LookAt(x, *shown);
        return page1.sky > 1000 && page1.white > 1000 && page1.dark > 50;
      },
      60s);
  ExpectWholePage(x, page1, "page 1");
  x.Screenshot(fs::path(VARIRER_BIN_DIR).parent_path() / "tests" / "first-story-page1.png");
  guideShot(player, "first-story-page1.png");

  // A click on the balloon turns to page 2: the bear has stepped aside, the words changed.
  PageLook page2;
  ASSERT_TRUE(x.SendUntil(
      [&] {
        x.Click(page1.balloon);
        return true;
      },
      [&] {
        page2 = LookAt(x, *shown);
        return Changed(page1, page2) > 200 && page2.white > 1000 && page2.dark > 50;
      }))
      << x.Diagnosis("a click on the balloon did not turn to page 2");
  // The camera may still glide a moment: the page is taken once two looks agree.
  x.WaitWhileRunning(
      [&] {
        const PageLook now = LookAt(x, *shown);
        const bool still = Changed(now, page2) < 20;
        page2 = now;
        return still;
      },
      60s);
  ExpectWholePage(x, page2, "page 2");
  x.Screenshot(fs::path(VARIRER_BIN_DIR).parent_path() / "tests" / "first-story-page2.png");
  guideShot(player, "first-story-page2.png");

  // Page 2 is the last: a click on its balloon leaves it on the screen. The click has no effect
  // to wait for; the page is looked at again after a while in which an empty page would show.
  x.Click(page2.balloon);
  std::this_thread::sleep_for(3s);
  const PageLook after = LookAt(x, *shown);
  ExpectWholePage(x, after, "the last page after a click on its balloon");
  EXPECT_LT(Changed(page2, after), 200) << x.Diagnosis("the last page did not stay");

  scene::DOrezErodoz3O story;
  scene::RowList rows;
  story.m_fileKind = u"varirer";
  ASSERT_NO_THROW(scene::LoadDocumentFile(document, story, rows, nullptr));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].m_name, u"Background");
  EXPECT_EQ(rows[2].m_name, u"Kuma");
  EXPECT_EQ(rows[3].m_name, u"FukidashiSpeech");
  EXPECT_EQ(story.m_modelFiles,
            (std::vector<std::u16string>{story.m_modelFiles.at(0), u"models/Background.mqo",
                                         u"models/Kuma.mrba", u"models/FukidashiSpeech.mqo"}));
  // Two pages, every row keyed on both, and nothing after them.
  for (const auto& row : rows) {
    EXPECT_TRUE(row.IsKey(0) && row.IsKey(1)) << platform::ToUtf8(row.m_name);
    EXPECT_FALSE(row.IsKey(2)) << platform::ToUtf8(row.m_name);
  }
  EXPECT_EQ(rows[2].CellOrDefault(0).m_motion.m_position.x, -150.0f);
  EXPECT_EQ(rows[2].CellOrDefault(1).m_motion.m_position.x, 150.0f);
  EXPECT_EQ(rows[3].CellOrDefault(0).m_words, u"Hello!");
  EXPECT_EQ(rows[3].CellOrDefault(0).m_skipMode, scene::kSkipNext);
  EXPECT_EQ(rows[3].CellOrDefault(1).m_words, u"Bye!");
  EXPECT_EQ(rows[3].CellOrDefault(1).m_skipMode, scene::kSkipNone);
  EXPECT_TRUE(fs::exists(folder / "models" / "sky.png")) << "the background's texture stayed behind";

  e2e::Package read;
  ASSERT_NO_THROW(e2e::ReadPackage(package, read));
  EXPECT_EQ(read.scene.m_models.size(), 4u);
  bool tuneInside = false;
  for (const auto& sound : read.sounds) {
    tuneInside |= platform::AsciiLower(sound.m_name) == u"tune.wav";  // the bank lower-cases
  }
  EXPECT_TRUE(tuneInside) << "the added sound is not in the package";
}

}  // namespace
}  // namespace editorgui
