// A first story made with the editor's window alone, as a newcomer would: save it somewhere, take
// a background, a character and a speech balloon from the starter kit, key the character at a
// later frame, give the balloon its words, add a sound from an Ogg file, save and run. The saved
// story is read back: every model travels with it in its models folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/Encoding.h"
#include "platform/Process.h"
#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kScreenW = 1024, kScreenH = 768;

TEST(FirstStoryWindow, AStoryFromNothingWithTheKitWordsAndASound) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path kit = fs::path(VARIRER_BIN_DIR) / "kit";
  ASSERT_TRUE(fs::is_directory(kit)) << kit;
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

  std::optional<testsupport::Point> grid;
  x.WaitWhileRunning([&] { return (grid = GridOrigin(x, *geometry)).has_value(); }, 60s);
  ASSERT_TRUE(grid) << x.Diagnosis("no timeline grid");
  // Rows: the camera, Background, Kuma, FukidashiSpeech. Kuma also stands at frame 5.
  ASSERT_TRUE(x.Focus(window)) << x.Diagnosis("the editor did not take the focus");
  x.Click(GridCell(*grid, 5, 2));
  // The balloon's words.
  dialog = x.DoubleClickFor(GridCell(*grid, 0, 3), "台詞入力ダイアログ");
  ASSERT_FALSE(dialog.empty()) << x.Diagnosis("the words dialog did not open");
  ASSERT_TRUE(x.Focus(dialog)) << x.Diagnosis("the words dialog did not take the focus");
  x.Type("Hello!");
  x.Key("Tab");
  x.Key("Return");
  ASSERT_TRUE(x.WaitGone("台詞入力ダイアログ")) << x.Diagnosis("the words dialog stayed");

  // A sound from an Ogg file: the right button below the balloon row's sound list, then the
  // menu's one entry, which opens under the pointer. A menu that had not opened yet when the
  // entry was clicked is closed and asked for again.
  ASSERT_TRUE(x.WaitGone("台詞入力ダイアログ")) << x.Diagnosis("the words dialog stayed");
  const testsupport::Point below{geometry->x + 60, geometry->y + geometry->height - 60};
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
  ASSERT_TRUE(x.WaitWhileRunning([&] { return fs::exists(folder / "Main.mrpak"); }, 60s))
      << x.Diagnosis("Run wrote no package");
  // Player plays it: the first frame shows the background, the bear and the balloon with its
  // words (the picture is kept for a person to look at).
  const std::string player = x.WaitForWindow("Vurur Varirer Player", 60s);
  ASSERT_FALSE(player.empty()) << x.Diagnosis("Player did not show the story");
  const auto shown = x.Geometry(player);
  ASSERT_TRUE(shown);
  std::this_thread::sleep_for(3s);
  x.Screenshot(fs::path(VARIRER_BIN_DIR).parent_path() / "tests" / "first-story-player.png");
  const auto screen = x.ScreenPixels();
  int white = 0, dark = 0, sky = 0;
  for (int y = shown->y + 40; y < shown->y + shown->height; y += 2) {
    for (int px = shown->x; px < shown->x + shown->width; px += 2) {
      const auto p = x.Pixel(screen, {px, y});
      white += p[0] > 235 && p[1] > 235 && p[2] > 235 ? 1 : 0;
      dark += p[0] < 60 && p[1] < 60 && p[2] < 60 ? 1 : 0;
      sky += p[2] > 150 && p[2] > p[0] + 40 ? 1 : 0;
    }
  }
  EXPECT_GT(sky, 1000) << x.Diagnosis("no sky in Player's window");
  EXPECT_GT(white, 1000) << x.Diagnosis("no balloon in Player's window");
  EXPECT_GT(dark, 50) << x.Diagnosis("no words or rim in Player's window");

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
  EXPECT_TRUE(rows[2].IsKey(5));
  EXPECT_EQ(rows[3].CellOrDefault(0).m_words, u"Hello!");
  EXPECT_TRUE(fs::exists(folder / "models" / "sky.png")) << "the background's texture stayed behind";

  e2e::Package package;
  ASSERT_NO_THROW(e2e::ReadPackage(folder / "Main.mrpak", package));
  EXPECT_EQ(package.scene.m_models.size(), 4u);
  bool tuneInside = false;
  for (const auto& sound : package.sounds) {
    tuneInside |= platform::AsciiLower(sound.m_name) == u"tune.wav";  // the bank lower-cases
  }
  EXPECT_TRUE(tuneInside) << "the added sound is not in the package";
}

}  // namespace
}  // namespace editorgui
