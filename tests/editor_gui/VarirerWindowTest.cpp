// The real Varirer under Xvfb on the demo story built by the test: the accelerators edit, undo,
// step and save the document, which read back holds exactly those edits; the run key writes the
// package and starts the Player on it; the window shows its four panes with the story drawn; and
// nothing an author made is lost to a failed open, a long timeline, an open over unsaved changes
// or a model removed by mistake.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/DemoEditorWindow.h"
#include "tests/editor_gui/SavedStory.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/support/ProcessList.h"
#include "tests/support/RowDifference.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Image;
using testsupport::WaitUntil;

using testsupport::CommandLineOf;
using testsupport::ProcessesOf;
using testsupport::RowDifference;

class VarirerWindow : public DemoEditorWindow {
 protected:
  VarirerWindow() : DemoEditorWindow("editor-gui") {}

  void SetUp() override {
    DemoEditorWindow::SetUp();
    if (!Opened()) return;
    ASSERT_TRUE(ReadStory(document_, before_));
    ASSERT_NO_FATAL_FAILURE(ReadGeometry());
  }

  void TearDown() override {
    for (pid_t pid : players_) ::kill(pid, SIGTERM);
    session_.reset();
  }

  std::string LogText() const { return session_->Output(); }

  testsupport::ProgramResult Xdotool(const std::vector<std::string>& args) {
    return session_->Xdotool(args);
  }

  std::string FindWindow(const std::string& name) { return session_->FindWindow(name); }

  void ReadGeometry() {
    const auto geometry = session_->Geometry(window_);
    ASSERT_TRUE(geometry) << session_->Diagnosis("the window has no geometry");
    x_ = geometry->x;
    y_ = geometry->y;
    w_ = geometry->width;
    h_ = geometry->height;
    ASSERT_GT(w_, 400);
    ASSERT_GT(h_, 400);
  }

  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // A point well inside the 3D view (the bottom right pane).
  void ViewPoint(int& x, int& y) const {
    x = x_ + 200 + (w_ - 200) / 2;
    y = y_ + h_ * 3 / 4;
  }

  // The 3D view takes the keyboard: a middle click neither selects nor edits anything.
  void FocusView() {
    int x = 0, y = 0;
    ViewPoint(x, y);
    ASSERT_EQ(Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "2"}).status, 0);
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"key", "--delay", "200"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(Xdotool(args).status, 0);
    std::this_thread::sleep_for(300ms);
  }

  Image Screenshot(const fs::path& png) {
    EXPECT_TRUE(session_->Screenshot(png)) << "no screenshot in " << png;
    return e2e::ReadPng(png);
  }

  // File > Open on path through the open dialog. The pointer over the 3D view may have marked
  // the story modified: the question to save it first is answered No.
  void OpenThroughTheDialog(const fs::path& path) {
    std::string dialog;
    session_->SendUntil(
        [&] {
          const std::string question = session_->FindWindow("^Vurur Varirer 2.2$");
          const std::string target = question.empty() ? window_ : question;
          if (!session_->Focus(target, testsupport::XSession::kResendFocusWait)) return false;
          session_->Key(question.empty() ? "ctrl+o" : "alt+n");
          return true;
        },
        [&] { return !(dialog = session_->FindWindow("^開く$")).empty(); });
    ASSERT_FALSE(dialog.empty()) << session_->Diagnosis("no open dialog");
    ASSERT_TRUE(session_->Focus(dialog)) << session_->Diagnosis("the open dialog is not active");
    session_->Type(path.string());
    ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
    ASSERT_TRUE(session_->WaitGone("^開く$")) << session_->Diagnosis("the open dialog stayed");
  }


  // Sends keys to the editor's window until a window whose name matches the pattern shows, and
  // makes it the active window; its id.
  std::string KeyForWindow(const std::string& keys, const std::string& pattern) {
    std::string shown;
    session_->KeyUntil(window_, keys, [&] { return !(shown = FindWindow(pattern)).empty(); });
    if (!shown.empty() && !session_->Focus(shown)) return {};
    return shown;
  }

  std::optional<testsupport::Point> GridOrigin() {
    return editorgui::GridOrigin(*session_, {x_, y_, w_, h_});
  }

  Story before_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  std::vector<pid_t> players_;
};

TEST_F(VarirerWindow, AcceleratorsEditUndoStepCutPasteAndSave) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  const auto saved = fs::last_write_time(document_);
  // The document opens on the camera row at frame 0.
  ASSERT_NO_FATAL_FAILURE(Keys({
      "ctrl+a", "ctrl+a",  // next, next: frame 2
      "ctrl+d",            // delete the camera's key at frame 2
      "ctrl+z",            // undo: it is back
      "ctrl+y",            // redo: deleted again
      "alt+BackSpace",     // undo by the second key: back again
      "ctrl+p",            // previous: frame 1
      "ctrl+d",            // delete the key at frame 1 (kept)
      "ctrl+f",            // first: frame 0
      "ctrl+x",            // cut frame 0: the later cells move up
      "ctrl+a", "ctrl+a",  // frame 2
      "ctrl+v",            // paste the cut cell before frame 2
      "ctrl+s",            // save in place
  }));
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(document_) != saved; }, 60s))
      << session_->Diagnosis("the document was not saved");

  // The same edits on the document as it was built.
  scene::RowList expected = std::move(before_.rows);
  auto& camera = expected[0];
  ASSERT_GE(camera.m_cells.size(), 3u);
  camera.m_cells[1].m_kind = scene::kEmptyCell;
  const scene::CTimeLineData cut = camera.m_cells[0];
  camera.RemoveCell(0);
  camera.InsertCell(2, cut);

  Story after;
  ASSERT_TRUE(WaitUntil([&] { return ReadStory(document_, after); }, 5s));
  EXPECT_EQ(RowDifference(expected, after.rows), "");
  EXPECT_EQ(after.scene.m_modelFiles, before_.scene.m_modelFiles);
}

TEST_F(VarirerWindow, WheelAndRightDragSteerTheStoryCameraWithOneUndoStepPerDrag) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  int x = 0, y = 0;
  ViewPoint(x, y);
  const scene::CMotion start = before_.rows[0].m_cells[0].m_motion;
  const auto saveAndRead = [&](Story& story) { SaveAndRead(document_, story); };

  // Two notches up scale the camera row's key by 0.06 each; a right drag of (+50, +30) turns
  // it by 3 degrees about x and 5 about y.
  ASSERT_EQ(Xdotool({"click", "4", "click", "4"}).status, 0);
  ASSERT_EQ(Xdotool({"mousedown", "3"}).status, 0);
  for (int step = 1; step <= 5; ++step) {
    ASSERT_EQ(
        Xdotool({"mousemove", std::to_string(x + 10 * step), std::to_string(y + 6 * step)}).status,
        0);
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(Xdotool({"mouseup", "3"}).status, 0);
  Story dragged;
  ASSERT_NO_FATAL_FAILURE(saveAndRead(dragged));
  const scene::CMotion& turned = dragged.rows[0].m_cells[0].m_motion;
  EXPECT_NEAR(turned.m_scale.x, start.m_scale.x + 0.12f, 1e-4f);
  EXPECT_NEAR(turned.m_scale.z, start.m_scale.z + 0.12f, 1e-4f);
  EXPECT_NEAR(turned.m_rotation.x, start.m_rotation.x + 3.0f, 1e-3f);
  EXPECT_NEAR(turned.m_rotation.y, start.m_rotation.y + 5.0f, 1e-3f);

  // Undo takes back the whole drag (recorded once, on the press), not the wheel.
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+z"}));
  Story undone;
  ASSERT_NO_FATAL_FAILURE(saveAndRead(undone));
  const scene::CMotion& back = undone.rows[0].m_cells[0].m_motion;
  EXPECT_NEAR(back.m_scale.y, start.m_scale.y + 0.12f, 1e-4f);
  EXPECT_EQ(back.m_rotation.x, start.m_rotation.x);
  EXPECT_EQ(back.m_rotation.y, start.m_rotation.y);
}

TEST_F(VarirerWindow, RunWritesTheStoryPackageAndStartsThePlayerOnIt) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  const fs::path package = document_.parent_path() / "Main.mrpak";
  ASSERT_FALSE(fs::exists(package));
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+u"}));
  // Generous waits: they end as soon as the package and the Player are there, and a machine
  // under heavy load may take many seconds to write and to start a program.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(package); }, 60s))
      << session_->Diagnosis("no package was written");

  // The Player beside the editor, with the package as its only argument.
  const fs::path player = fs::path(VARIRER_BIN_DIR) / "Player";
  ASSERT_TRUE(
      WaitUntil([&] { return !(players_ = ProcessesOf(player, package.string())).empty(); }, 60s))
      << session_->Diagnosis("no Player runs on " + package.string());
  ASSERT_EQ(players_.size(), 1u);
  const auto args = CommandLineOf(players_.front());
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], package.string());
  // Detached: the Player runs in a session of its own.
  EXPECT_NE(::getsid(players_.front()), ::getsid(0));

  e2e::Package read;
  ASSERT_NO_THROW(e2e::ReadPackage(package, read));
  EXPECT_EQ(read.rows.size(), before_.rows.size());
  EXPECT_EQ(read.scene.m_models.size(), before_.scene.m_modelFiles.size());
}

TEST_F(VarirerWindow, ShowsFourPanesWithTheStoryDrawnInTheView) {
  // Frame 0 is the title's fade (a black plane over everything); frame 1 shows the stage.
  ASSERT_NO_FATAL_FAILURE(FocusView());
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+a"}));
  const fs::path png = fs::path(VARIRER_BIN_DIR).parent_path() / "tests" / "varirer-window.png";
  // The view: the bottom right pane. The drawn story has many colours; a pane left blank (or
  // black under the fade) has one. Screenshots are taken until the view has drawn frame 1.
  Image screen;
  std::set<int> colours;
  WaitUntil(
      [&] {
        screen = Screenshot(png);
        colours.clear();
        if (screen.width != kScreenW) return false;
        for (int y = y_ + 260; y < y_ + h_ - 40; y += 3) {
          for (int x = x_ + 220; x < x_ + w_ - 10; x += 3) {
            const unsigned char* p = screen.At(x, y);
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
          }
        }
        return colours.size() > 40u;
      },
      60s, 500ms);
  ASSERT_EQ(screen.width, kScreenW);
  EXPECT_GT(colours.size(), 40u) << "the 3D view shows no story (see " << png << ")";

  // The two left panes are widgets of the window, not the view's picture: their colours differ
  // from the view's back colour 0x202020 over most of their area.
  int dark = 0, samples = 0;
  for (int y = y_ + 100; y < y_ + h_ - 40; y += 7) {
    for (int x = x_ + 5; x < x_ + 190; x += 7) {
      const unsigned char* p = screen.At(x, y);
      dark += (p[0] < 48 && p[1] < 48 && p[2] < 48) ? 1 : 0;
      ++samples;
    }
  }
  EXPECT_LT(dark * 2, samples);
}

TEST_F(VarirerWindow, ImportAddsTheModelAsARowStoredRelativeToTheDocument) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  const fs::path model = document_.parent_path() / "Models" / "Usagi.mqo";
  ASSERT_FALSE(KeyForWindow("ctrl+i", "^開く$").empty())
      << session_->Diagnosis("no import dialog");
  ASSERT_EQ(Xdotool({"type", "--delay", "20", model.string()}).status, 0);
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  ASSERT_TRUE(session_->WaitGone("^開く$")) << session_->Diagnosis("the import dialog stayed");

  Story after;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, after));
  ASSERT_EQ(after.rows.size(), before_.rows.size() + 1);
  EXPECT_EQ(after.rows.back().m_name, u"Usagi");
  ASSERT_EQ(after.scene.m_modelFiles.size(), before_.scene.m_modelFiles.size() + 1);
  EXPECT_EQ(after.scene.m_modelFiles.back(), u"Models/Usagi.mqo");
  EXPECT_TRUE(after.rows.back().IsKey(0));
}

TEST_F(VarirerWindow, ExitOffersToSaveAndKeepsThePlacementAndRecentFiles) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+d"}));  // the camera's key at frame 0 becomes empty
  const auto built = fs::last_write_time(document_);

  // File menu by its mnemonic, then Exit by its own: the prompt asks to save the changes.
  std::string box;
  const auto exitAsks = [&] {
    session_->MenuUntil(window_, "f", "x",
                        [&] { return !(box = FindWindow("^Vurur Varirer 2.2$")).empty(); });
    return !box.empty() && session_->Focus(box);
  };
  ASSERT_TRUE(exitAsks()) << session_->Diagnosis("no save prompt");
  // Cancel keeps the editor open with the document unsaved.
  ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
  ASSERT_TRUE(session_->WaitGone("^Vurur Varirer 2.2$"))
      << session_->Diagnosis("the prompt stayed");
  EXPECT_TRUE(session_->Running());
  EXPECT_EQ(fs::last_write_time(document_), built);

  // Again, and Yes (the default button): saved, and the editor ends.
  ASSERT_TRUE(exitAsks()) << session_->Diagnosis("no save prompt");
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return !session_->Running(); }, 60s))
      << session_->Diagnosis("the editor did not end");
  // It ended on its own: its graphics objects were released while their context existed.
  EXPECT_EQ(LogText().find("Assertion"), std::string::npos) << LogText();

  Story after;
  ASSERT_TRUE(ReadStory(document_, after));
  scene::RowList expected = std::move(before_.rows);
  expected[0].m_cells[0].m_kind = scene::kEmptyCell;
  EXPECT_EQ(RowDifference(expected, after.rows), "");

  // The profile: the placement of the shown window and the document among the recent files.
  std::ifstream profile(scratch_.Path() / ".config" / "Vurur Varirer MFC Application" /
                        "Varirer.conf");
  const std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(text.find("Geometry="), std::string::npos) << text;
  EXPECT_NE(text.find(document_.string()), std::string::npos) << text;
}

TEST_F(VarirerWindow, AFailedOpenLeavesAnUntitledStoryThatSaveCannotWriteOverEitherFile) {
  // Another story, cut short: it reads part of the way, then fails.
  const fs::path damaged = document_.parent_path() / "Damaged.varirer";
  fs::copy_file(document_, damaged);
  fs::resize_file(damaged, fs::file_size(damaged) * 2 / 3);
  const std::string storyBytes = Bytes(document_), damagedBytes = Bytes(damaged);

  ASSERT_NO_FATAL_FAILURE(OpenThroughTheDialog(damaged));
  const std::string warning = session_->WaitForWindow("^Vurur Varirer 2.2$");
  ASSERT_FALSE(warning.empty()) << session_->Diagnosis("no message about the damaged file");
  ASSERT_TRUE(session_->Focus(warning));
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  ASSERT_FALSE(session_->WaitForWindow("^無題 - Vurur Varirer 2.2$").empty())
      << session_->Diagnosis("the window does not show a new, untitled story");

  // Save has no file to write to: it asks for one, and both files stay as they were.
  ASSERT_FALSE(KeyForWindow("ctrl+s", "^名前を付けて保存$").empty())
      << session_->Diagnosis("Save wrote somewhere without asking");
  ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
  ASSERT_TRUE(session_->WaitGone("^名前を付けて保存$"))
      << session_->Diagnosis("the dialog stayed");
  EXPECT_EQ(Bytes(document_), storyBytes);
  EXPECT_EQ(Bytes(damaged), damagedBytes);
}

TEST_F(VarirerWindow, TheLongestStoredTimelineOpensAndTheWindowStillAnswers) {
  const std::int32_t longest = std::numeric_limits<std::int32_t>::max();
  const fs::path path = document_.parent_path() / "Long.varirer";
  before_.scene.m_frameCount = longest;
  scene::SaveDocumentFile(path, before_.scene, before_.rows, nullptr);

  ASSERT_NO_FATAL_FAILURE(OpenThroughTheDialog(path));
  ASSERT_FALSE(session_->WaitForWindow("^Long.varirer - Vurur Varirer 2.2$").empty())
      << session_->Diagnosis("the long story did not open");
  // The grid has painted it and the window takes keys: an edit is saved, the length kept.
  ASSERT_NO_FATAL_FAILURE(FocusView());
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+a", "ctrl+d"}));
  Story after;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(path, after));
  EXPECT_EQ(after.scene.m_frameCount, longest);
  ASSERT_GE(after.rows[0].m_cells.size(), 2u);
  EXPECT_EQ(after.rows[0].m_cells[1].m_kind, scene::kEmptyCell);
  EXPECT_TRUE(GridOrigin()) << session_->Diagnosis("no timeline grid drawn");
}

TEST_F(VarirerWindow, OpenAsksToSaveUnsavedChangesFirst) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+d"}));
  ASSERT_FALSE(session_->WaitForWindow("^Demo.varirer\\* - Vurur Varirer 2.2$").empty())
      << session_->Diagnosis("the title does not mark the change");

  // The same question as before a recent or dropped file; Cancel keeps the story in hand.
  const std::string question = KeyForWindow("ctrl+o", "^Vurur Varirer 2.2$");
  ASSERT_FALSE(question.empty()) << session_->Diagnosis("Open did not ask to save the changes");
  EXPECT_TRUE(session_->FindWindow("^開く$").empty());
  ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
  ASSERT_TRUE(session_->WaitGone("^Vurur Varirer 2.2$"));
  EXPECT_TRUE(session_->FindWindow("^開く$").empty()) << "Cancel went on to the open dialog";
  EXPECT_FALSE(session_->FindWindow("^Demo.varirer\\* - Vurur Varirer 2.2$").empty());
}

TEST_F(VarirerWindow, RemoveModelAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(FocusView());
  const auto grid = GridOrigin();
  ASSERT_TRUE(grid) << session_->Diagnosis("no timeline grid found");
  // Row 1's name cell: the model below the camera row is selected.
  session_->Click({grid->x + 60, grid->y + 20 + 20 + 10});

  // No removes nothing.
  std::string question = KeyForWindow("ctrl+e", "^Vurur Varirer 2.2$");
  ASSERT_FALSE(question.empty()) << session_->Diagnosis("Remove model did not ask");
  ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
  ASSERT_TRUE(session_->WaitGone("^Vurur Varirer 2.2$"));
  Story kept;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, kept));
  EXPECT_EQ(kept.rows.size(), before_.rows.size());

  // Yes removes the row and its model file.
  question = KeyForWindow("ctrl+e", "^Vurur Varirer 2.2$");
  ASSERT_FALSE(question.empty()) << session_->Diagnosis("Remove model did not ask");
  ASSERT_NO_FATAL_FAILURE(Keys({"alt+y"}));
  ASSERT_TRUE(session_->WaitGone("^Vurur Varirer 2.2$"));
  Story removed;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, removed));
  ASSERT_EQ(removed.rows.size(), before_.rows.size() - 1);
  EXPECT_EQ(removed.rows[1].m_name, before_.rows[2].m_name);
  EXPECT_EQ(removed.scene.m_modelFiles.size(), before_.scene.m_modelFiles.size() - 1);
}

}  // namespace
}  // namespace editorgui
