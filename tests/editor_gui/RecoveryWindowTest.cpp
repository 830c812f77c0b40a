// The real Varirer under Xvfb keeps a recovery copy: edits made with the keyboard and the mouse
// reach the copy without a save, an editor ended by SIGKILL offers the copy back at its next
// start, and 復元 followed by a save gives the story the same edits a direct save would have
// given it; nothing is written over the story's own file before that save. The same for a story
// that was never saved.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "editor/RecoveryRecord.h"
#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/support/RowDifference.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;
using testsupport::WaitUntil;

constexpr int kScreenW = 1024, kScreenH = 768;
const char kTitleSuffix[] = " - Vurur Varirer 2.2$";
const char kBoxTitle[] = "^Vurur Varirer 2.2$";

struct Story {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
};

// The story in a file; nothing while it cannot be read (a copy being replaced, say).
std::unique_ptr<Story> ReadStory(const fs::path& path) {
  auto story = std::make_unique<Story>();
  try {
    story->scene.m_fileKind = u"varirer";
    scene::LoadDocumentFile(path, story->scene, story->rows, nullptr);
  } catch (const std::exception&) {
    return nullptr;
  }
  return story;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

using testsupport::RowDifference;

class RecoveryWindow : public ::testing::Test {
 protected:
  RecoveryWindow() : scratch_("editor-recovery") {}

  void SetUp() override {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
      if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    home_ = scratch_.Path() / "home";
    state_ = home_ / ".local" / "state";
    recovery_ = state_ / "varirer" / "recovery";
    session_.emplace(kScreenW, kScreenH, scratch_.Path() / "x-session");
    ASSERT_TRUE(session_->Started()) << "Xvfb did not start";
  }

  // The profile's interval between copies, in seconds; the default without one.
  void SetInterval(int seconds) {
    const fs::path profile = home_ / ".config" / "Vurur Varirer MFC Application";
    fs::create_directories(profile);
    std::ofstream(profile / "Varirer.conf") << "[Settings]\nRecoveryInterval=" << seconds << "\n";
  }

  // Starts the editor (on document, or on a new story) and waits for its window titled title.
  void StartEditor(const std::vector<std::string>& args, const std::string& title) {
    session_->Start(std::string(VARIRER_BIN_DIR) + "/Varirer", args, home_,
                    scratch_.Path() / ("varirer-" + std::to_string(++starts_) + ".log"),
                    {"XDG_STATE_HOME=" + state_.string()});
    ASSERT_TRUE(session_->ProgramStarted());
    // Slow on a busy machine: the OpenGL set-up runs on llvmpipe.
    window_ = session_->WaitForWindow("^" + title + kTitleSuffix, 120s);
    ASSERT_FALSE(window_.empty()) << session_->Diagnosis("the editor's window did not show");
  }

  // Sends keys to the main window.
  void KeysToWindow(const std::string& keys) {
    ASSERT_TRUE(session_->Focus(window_)) << session_->Diagnosis("the window took no focus");
    session_->Key(keys);
  }

  // Sends keys until the window's title shows title.
  void KeysUntilTitle(const std::string& keys, const std::string& title) {
    const std::string pattern = "^" + title + kTitleSuffix;
    bool shown = false;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(KeysToWindow(keys));
      shown = !session_->WaitForWindow(pattern, 15s).empty();
    }
    ASSERT_TRUE(shown) << session_->Diagnosis("the title did not become " + title);
  }

  // This session's copies: the copy files in the recovery folder (not those kept aside).
  std::vector<fs::path> Copies() const {
    std::vector<fs::path> copies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(recovery_, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.empty() && name[0] != '.' && entry.path().extension() == ".varirer") {
        copies.push_back(entry.path());
      }
    }
    return copies;
  }

  // Waits until the one copy holds a story for which done(story) holds; meanwhile resend() is
  // called every `resendAfter` (an event that did not arrive). The story, or nothing.
  std::unique_ptr<Story> WaitForCopy(const std::function<bool(const Story&)>& done,
                                     const std::function<void()>& resend,
                                     std::chrono::seconds resendAfter,
                                     std::chrono::seconds timeout) {
    std::unique_ptr<Story> found;
    auto nextResend = std::chrono::steady_clock::now() + resendAfter;
    session_->WaitWhileRunning(
        [&] {
          const auto copies = Copies();
          if (copies.size() == 1) {
            auto story = ReadStory(copies.front());
            if (story && done(*story)) {
              found = std::move(story);
              return true;
            }
          }
          if (std::chrono::steady_clock::now() > nextResend) {
            resend();
            nextResend = std::chrono::steady_clock::now() + resendAfter;
          }
          return false;
        },
        timeout);
    return found;
  }

  // Ends the editor that writes the copy as a crash would: SIGKILL, no chance to clean up. The
  // editor writes the copy first and its record after it: on a busy machine the copy can be seen
  // before the record that names its writer is there.
  void KillEditor() {
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    fs::path record = copies.front();
    record.replace_extension(".record");
    editor::ParsedRecord parsed;
    WaitUntil(
        [&] {
          parsed = editor::ReadRecoveryRecord(record);
          return parsed.problem == editor::RecordProblem::None;
        },
        30s);
    ASSERT_EQ(parsed.problem, editor::RecordProblem::None) << parsed.reason;
    const auto pid = static_cast<pid_t>(parsed.record.writer.pid);
    // The record names the editor of this session, nothing else.
    std::error_code ec;
    ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec),
              fs::weakly_canonical(fs::path(VARIRER_BIN_DIR) / "Varirer"));
    ASSERT_TRUE(editor::ProcessRuns(parsed.record.writer));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return !session_->Running(); }, 30s))
        << session_->Diagnosis("the editor did not end");
    EXPECT_EQ(Copies().size(), 1u) << "the copy went with the editor";
  }

  // The question at the next start; answered with Return (復元, the default) until it goes. A
  // screenshot of it is kept at png when given.
  void AnswerRestore(const std::string& restoredTitle, const fs::path& png = {}) {
    std::string box = session_->WaitForWindow(kBoxTitle, 90s);
    ASSERT_FALSE(box.empty()) << session_->Diagnosis("the editor did not offer the copy");
    if (!png.empty()) {
      std::this_thread::sleep_for(500ms);  // the box paints after it maps
      EXPECT_TRUE(session_->Screenshot(png));
    }
    const std::string pattern = "^" + restoredTitle + kTitleSuffix;
    bool restored = false;
    for (int attempt = 0; attempt < 4 && !restored; ++attempt) {
      box = session_->FindWindow(kBoxTitle);
      if (!box.empty() && session_->Focus(box)) session_->Key("Return");
      restored = !session_->WaitForWindow(pattern, 20s).empty();
    }
    ASSERT_TRUE(restored) << session_->Diagnosis("the copy was not restored");
  }

  // Left click on a cell of the timeline grid.
  void ClickCell(int frame, int row) {
    ASSERT_TRUE(session_->Focus(window_));
    const auto geometry = session_->Geometry(window_);
    ASSERT_TRUE(geometry);
    std::optional<Point> grid;
    ASSERT_TRUE(
        WaitUntil([&] { return (grid = GridOrigin(*session_, *geometry)).has_value(); }, 30s))
        << session_->Diagnosis("no timeline grid found");
    session_->Click(GridCell(*grid, frame, row));
  }

  e2e::ScratchFolder scratch_;
  fs::path home_, state_, recovery_;
  std::optional<testsupport::XSession> session_;
  std::string window_;
  int starts_ = 0;
};

TEST_F(RecoveryWindow, AKilledEditorOffersItsCopyAndTheRestoredStorySavesAsADirectSave) {
  // The default interval: a change reaches the copy within 30 seconds.
  testsupport::ProgramResult built;
  fs::create_directories(scratch_.Path() / "story");
  const fs::path document = e2e::BuildDemoDocument(scratch_.Path() / "story", built);
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string original = Bytes(document);
  const auto before = ReadStory(document);
  ASSERT_TRUE(before);
  ASSERT_GE(before->rows.size(), 2u);

  // The same edits on the story as built: the camera's key at frame 0 deleted (the keyboard),
  // then a key made by a click on an empty cell of row 1 (the mouse).
  scene::RowList expected = before->rows;
  expected[0].m_cells[0].m_kind = scene::kEmptyCell;
  int frame = 1;
  while (expected[1].IsKey(frame)) ++frame;
  ASSERT_LT(frame, 40) << "no empty cell in view on row 1";
  expected[1].SetMotion(frame, expected[1].GetMotion(frame));

  ASSERT_NO_FATAL_FAILURE(StartEditor({document.string()}, "Demo.varirer"));
  ASSERT_NO_FATAL_FAILURE(KeysUntilTitle("ctrl+d", "Demo.varirer\\*"));
  ASSERT_NO_FATAL_FAILURE(ClickCell(frame, 1));
  const auto copy =
      WaitForCopy([&](const Story& story) { return RowDifference(expected, story.rows).empty(); },
                  [&] { ClickCell(frame, 1); }, 75s, 240s);
  ASSERT_TRUE(copy) << session_->Diagnosis("no copy holds the edits");
  EXPECT_EQ(Bytes(document), original) << "the copy was written over the story";

  ASSERT_NO_FATAL_FAILURE(KillEditor());
  ASSERT_NO_FATAL_FAILURE(StartEditor({document.string()}, "Demo.varirer"));
  ASSERT_NO_FATAL_FAILURE(AnswerRestore("Demo.varirer\\*", fs::path(VARIRER_BIN_DIR).parent_path() /
                                                               "tests" / "recovery-question.png"));
  EXPECT_EQ(Bytes(document), original) << "the restore wrote over the story before a save";

  // Saved in place; the copy goes with the save.
  const auto saved = fs::last_write_time(document);
  ASSERT_NO_FATAL_FAILURE(KeysUntilTitle("ctrl+s", "Demo.varirer"));
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(document) != saved; }, 20s));
  const auto after = ReadStory(document);
  ASSERT_TRUE(after);
  EXPECT_EQ(RowDifference(expected, after->rows), "");
  EXPECT_EQ(after->scene.m_modelFiles, before->scene.m_modelFiles);
  EXPECT_TRUE(WaitUntil([&] { return Copies().empty(); }, 20s)) << "the copy stayed after a save";
}

TEST_F(RecoveryWindow, AStoryNeverSavedComesBackUntitledAndSavesWhereTheAuthorSays) {
  SetInterval(2);
  testsupport::ProgramResult built;
  fs::create_directories(scratch_.Path() / "story");
  const fs::path document = e2e::BuildDemoDocument(scratch_.Path() / "story", built);
  ASSERT_EQ(built.status, 0) << built.err;
  const fs::path model = document.parent_path() / "Models" / "Usagi.mqo";
  ASSERT_TRUE(fs::exists(model));

  ASSERT_NO_FATAL_FAILURE(StartEditor({}, "無題"));
  // Import a model: the camera row and the model's row.
  bool imported = false;
  for (int attempt = 0; attempt < 3 && !imported; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(KeysToWindow("ctrl+i"));
    const std::string dialog = session_->WaitForWindow("^開く$", 30s);
    if (dialog.empty()) continue;
    ASSERT_TRUE(session_->Focus(dialog));
    session_->Type(model.string());
    session_->Key("Return");
    imported = !session_->WaitForWindow("^無題\\*" + std::string(kTitleSuffix), 30s).empty();
  }
  ASSERT_TRUE(imported) << session_->Diagnosis("the model was not imported");

  // The model's key at frame 0 deleted (the keyboard), then a camera key made at frame 4 (the
  // mouse); each is confirmed in the copy before the next.
  const auto deleted =
      WaitForCopy([](const Story& s) { return s.rows.size() == 2 && !s.rows[1].IsKey(0); },
                  [&] { KeysToWindow("ctrl+d"); }, 20s, 120s);
  ASSERT_TRUE(deleted) << session_->Diagnosis("no copy holds the deleted key");
  ASSERT_NO_FATAL_FAILURE(ClickCell(4, 0));
  const auto copy = WaitForCopy(
      [](const Story& s) {
        return s.rows.size() == 2 && !s.rows[1].IsKey(0) && s.rows[0].IsKey(4);
      },
      [&] { ClickCell(4, 0); }, 20s, 120s);
  ASSERT_TRUE(copy) << session_->Diagnosis("no copy holds the new camera key");

  ASSERT_NO_FATAL_FAILURE(KillEditor());
  ASSERT_NO_FATAL_FAILURE(StartEditor({}, "無題"));
  ASSERT_NO_FATAL_FAILURE(AnswerRestore("無題\\*"));

  // Save asks where: the story was never saved.
  const fs::path saved = scratch_.Path() / "story" / "Rescued.varirer";
  std::string dialog;
  for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
    ASSERT_NO_FATAL_FAILURE(KeysToWindow("ctrl+s"));
    dialog = session_->WaitForWindow("^名前を付けて保存$", 30s);
  }
  ASSERT_FALSE(dialog.empty()) << session_->Diagnosis("Save did not ask for a name");
  ASSERT_TRUE(session_->Focus(dialog));
  session_->Type(saved.string());
  session_->Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved); }, 30s))
      << session_->Diagnosis("the story was not saved");
  std::unique_ptr<Story> after;
  ASSERT_TRUE(WaitUntil([&] { return (after = ReadStory(saved)) != nullptr; }, 10s));
  EXPECT_EQ(RowDifference(copy->rows, after->rows), "");
  EXPECT_EQ(after->scene.m_modelFiles, copy->scene.m_modelFiles);
  EXPECT_TRUE(WaitUntil([&] { return Copies().empty(); }, 20s)) << "the copy stayed after a save";
}

TEST_F(RecoveryWindow, ACleanCloseWithoutSavingRemovesTheCopy) {
  SetInterval(2);
  testsupport::ProgramResult built;
  fs::create_directories(scratch_.Path() / "story");
  const fs::path document = e2e::BuildDemoDocument(scratch_.Path() / "story", built);
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string original = Bytes(document);

  ASSERT_NO_FATAL_FAILURE(StartEditor({document.string()}, "Demo.varirer"));
  ASSERT_NO_FATAL_FAILURE(KeysUntilTitle("ctrl+d", "Demo.varirer\\*"));
  const auto copy =
      WaitForCopy([](const Story& s) { return !s.rows[0].IsKey(0); }, [] {}, 60s, 120s);
  ASSERT_TRUE(copy) << session_->Diagnosis("no copy holds the edit");

  // Exit, and No to saving the changes: the editor ends, and the copy with it.
  std::string question;
  for (int attempt = 0; attempt < 3 && question.empty(); ++attempt) {
    ASSERT_NO_FATAL_FAILURE(KeysToWindow("alt+f"));
    session_->Key("x");
    question = session_->WaitForWindow(kBoxTitle, 20s);
  }
  ASSERT_FALSE(question.empty()) << session_->Diagnosis("Exit did not ask to save");
  for (int attempt = 0; attempt < 3 && session_->Running(); ++attempt) {
    question = session_->FindWindow(kBoxTitle);
    if (!question.empty() && session_->Focus(question)) session_->Key("alt+n");
    WaitUntil([&] { return !session_->Running(); }, 20s);
  }
  ASSERT_FALSE(session_->Running()) << session_->Diagnosis("the editor did not end");
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(Bytes(document), original);
}

}  // namespace
}  // namespace editorgui
