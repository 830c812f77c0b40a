// The real Varirer under Xvfb reads model files off its window's thread: a story naming a model
// file that makes the reader abort opens with a warning, keeps every row, and a save writes the
// same rows back; a long import shows the reading window, and Esc in it stops the read and leaves
// the story without a new row.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "scene/Document.h"
#include "tests/e2e/DemoStory.h"
#include "tests/editor_gui/DemoEditorWindow.h"
#include "tests/editor_gui/SavedStory.h"
#include "tests/support/HostileModels.h"
#include "tests/support/RowDifference.h"
#include "tests/support/XSession.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::RowDifference;
using testsupport::WaitUntil;

const char kTitleSuffix[] = " - Vurur Varirer 2.2$";
const char kBoxTitle[] = "^Vurur Varirer 2.2$";
const char kReadingTitle[] = "^モデル読み込み中$";

// An OBJ grid of side x side vertices in quads: about 60 bytes a vertex, long to read.
void WriteGridObj(const fs::path& path, int side) {
  std::ofstream out(path, std::ios::binary);
  char line[96];
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int n = std::snprintf(line, sizeof line, "v %d.25 %d.5 %d.125\n", x, y, (x * y) % 7);
      out.write(line, n);
    }
  }
  for (int y = 0; y + 1 < side; ++y) {
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x + 1;
      const int n =
          std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, a + 1, a + side + 1, a + side);
      out.write(line, n);
    }
  }
}

// How many reader processes of this build run.
int ReaderProcesses() {
  std::error_code ec;
  const fs::path reader =
      fs::weakly_canonical(fs::path(VARIRER_BIN_DIR) / "varirer-model-reader", ec);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::error_code linkError;
    if (fs::read_symlink(entry.path() / "exe", linkError) == reader) ++count;
  }
  return count;
}

class ModelReadWindow : public DemoEditorWindow {
 protected:
  ModelReadWindow() : DemoEditorWindow("editor-model-read") {}

  // Sends keys to the editor's window until a window whose name matches the pattern shows, and
  // makes it the active window; its id.
  std::string KeyForWindow(const std::string& keys, const std::string& pattern) {
    std::string shown;
    session_->KeyUntil(window_, keys,
                       [&] { return !(shown = session_->FindWindow(pattern)).empty(); });
    if (!shown.empty() && !session_->Focus(shown)) return {};
    return shown;
  }

};

TEST_F(ModelReadWindow, AStoryWhoseModelMakesTheReaderAbortKeepsItsRowsAndSavesThemBack) {
  if (!Opened()) return;
  // The demo story with its third model file replaced by one that makes the reader abort.
  Story before;
  ASSERT_TRUE(ReadStory(document_, before));
  ASSERT_GT(before.scene.m_modelFiles.size(), 4u);
  const fs::path folder = document_.parent_path();
  const fs::path model = hostile::WriteAccessorPastView(folder);
  ASSERT_EQ(model.parent_path(), folder);
  before.scene.m_modelFiles[3] = model.filename().u16string();
  const fs::path story = folder / "Hostile.varirer";
  scene::SaveDocumentFile(story, before.scene, before.rows, nullptr);

  // Opened as a recent or dropped file would be, through the editor's command line: a new
  // editor on the story.
  session_->Start(std::string(VARIRER_BIN_DIR) + "/Varirer", {story.string()}, scratch_.Path(),
                  scratch_.Path() / "varirer-hostile.log");
  ASSERT_TRUE(session_->ProgramStarted());
  const std::string warning = session_->WaitForWindow(kBoxTitle, 120s);
  ASSERT_FALSE(warning.empty()) << session_->Diagnosis("no warning about the model file");
  window_ = session_->WaitForWindow("^Hostile.varirer" + std::string(kTitleSuffix));
  ASSERT_FALSE(window_.empty()) << session_->Diagnosis("the story is not the window's");
  ASSERT_TRUE(session_->KeyUntil(warning, "Return",
                                 [&] { return session_->FindWindow(kBoxTitle).empty(); }))
      << session_->Diagnosis("the warning stayed");
  EXPECT_TRUE(session_->Running());

  Story after;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(story, after));
  EXPECT_EQ(RowDifference(before.rows, after.rows), "");
  EXPECT_EQ(after.scene.m_modelFiles, before.scene.m_modelFiles);
  EXPECT_TRUE(session_->Running());
}

TEST_F(ModelReadWindow, EscStopsALongImportAndAddsNoRow) {
  if (!Opened()) return;
  Story before;
  ASSERT_TRUE(ReadStory(document_, before));
  // Inside the story's folder: imported where it is, without the question to copy it.
  const fs::path model = document_.parent_path() / "Models" / "Grid.obj";
  WriteGridObj(model, 700);

  const std::string dialog = KeyForWindow("ctrl+i", "^開く$");
  ASSERT_FALSE(dialog.empty()) << session_->Diagnosis("no import dialog");
  session_->Type(model.string());
  session_->Key("Return");
  ASSERT_TRUE(session_->WaitGone("^開く$")) << session_->Diagnosis("the import dialog stayed");

  // The reading window shows while the model reads; the editor's window paints behind it.
  const std::string reading = session_->WaitForWindow(kReadingTitle);
  ASSERT_FALSE(reading.empty()) << session_->Diagnosis("no reading window");
  std::this_thread::sleep_for(500ms);  // the window paints after it maps
  EXPECT_TRUE(session_->Screenshot(::testing::TempDir() + "model-reading.png"));
  ASSERT_TRUE(session_->KeyUntil(reading, "Escape",
                                 [&] { return session_->FindWindow(kReadingTitle).empty(); }))
      << session_->Diagnosis("Esc did not close the reading window");
  EXPECT_TRUE(WaitUntil([] { return ReaderProcesses() == 0; }, 30s))
      << "the reader goes on after the cancel";

  Story after;
  ASSERT_NO_FATAL_FAILURE(SaveAndRead(document_, after));
  // A read that ended before Esc arrived has added its row: then this machine read the model too
  // fast for the test to tell anything.
  ASSERT_NE(after.rows.size(), before.rows.size() + 1)
      << "the model was read before Esc arrived; the test needs a larger model";
  EXPECT_EQ(RowDifference(before.rows, after.rows), "");
  EXPECT_EQ(after.scene.m_modelFiles, before.scene.m_modelFiles);
  EXPECT_TRUE(session_->Running());
}

}  // namespace
}  // namespace editorgui
