// The document commands: stored model names, new, save, import with the camera row, the run
// package and the Player's start, and the runnable-folder export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <fstream>
#include <thread>

#include "editor/DocumentCommands.h"
#include "editor/DocumentOpen.h"
#include "editor/UndoHistory.h"
#include "gpu/headless/HeadlessDevice.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "scene/Document.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

// One case: the model file's path, the document's folder, and the name expected to be stored.
struct StoredNameCase {
  const char* file;
  const char* folder;
  const char16_t* stored;
};

class StoredName : public ::testing::TestWithParam<StoredNameCase> {};

// The name is made relative only when the file lies below the folder by whole path components with
// exactly matching case. Any other file keeps its whole path.
TEST_P(StoredName, IsRelativeOnlyInsideTheFolder) {
  const auto& c = GetParam();
  EXPECT_EQ(editor::StoredModelName(c.file, c.folder), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredName,
    ::testing::Values(StoredNameCase{"/Story/models/a.mqo", "/Story", u"models/a.mqo"},
                      StoredNameCase{"/Story/a.mqo", "/Story", u"a.mqo"},
                      // A document at the root: the folder keeps its separator.
                      StoredNameCase{"/models/a.mqo", "/", u"models/a.mqo"},
                      // Either separator is read; '/' is written.
                      StoredNameCase{"/Story\\models\\a.mqo", "/Story", u"models/a.mqo"},
                      // Outside the folder, a folder that only shares the first letters, another
                      // case, or a document without a folder: the whole path.
                      StoredNameCase{"/Other/a.mqo", "/Story", u"/Other/a.mqo"},
                      StoredNameCase{"/Storybook/a.mqo", "/Story", u"/Storybook/a.mqo"},
                      StoredNameCase{"/story/a.mqo", "/Story", u"/story/a.mqo"},
                      StoredNameCase{"/Story/a.mqo", "", u"/Story/a.mqo"}));

// The root's folder is "/" and not an empty path, so a model under the root still gets a relative
// name. A document with no path has an empty folder.
TEST(DocumentFolder, OfTheRootAndOfNoPath) {
  EXPECT_EQ(editor::FolderOfDocument("/s.varirer"), fs::path("/"));
  EXPECT_EQ(editor::FolderOfDocument("/Story/s.varirer"), fs::path("/Story"));
  EXPECT_EQ(editor::FolderOfDocument(""), fs::path());
  EXPECT_EQ(editor::StoredModelName("/models/a.mqo", editor::FolderOfDocument("/s.varirer")),
            u"models/a.mqo");
}

// Only a non-empty path whose extension matches the document kind, in any letter case, can be
// saved in place. A package, or a name with more characters after that extension, goes through
// Save As.
TEST(SaveInPlace, OnlyForADocumentPath) {
  EXPECT_FALSE(editor::CanSaveInPlace(""));  // a new document runs Save As
  EXPECT_TRUE(editor::CanSaveInPlace("/a/s.varirer"));
  EXPECT_TRUE(editor::CanSaveInPlace("/a/s.VaRiReR"));
  EXPECT_FALSE(editor::CanSaveInPlace("/a/Main.mrpak"));
  EXPECT_FALSE(editor::CanSaveInPlace("/a/s.varirer0123456789abcdef"));
  EXPECT_FALSE(editor::CanReload(""));
  EXPECT_TRUE(editor::CanReload("/a/s.varirer"));
}

class DocumentCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.m_device = std::make_shared<gpu::HeadlessDevice>();
    folder_ = scratch_.Path() / "Story";
    fs::create_directories(folder_ / "models");
    model_ = folder_ / "models" / "Usagi.mqo";
    WriteQuadModel(model_);
  }

  ScratchFolder scratch_{"editor-document"};
  fs::path folder_;
  fs::path model_;
  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
};

TEST_F(DocumentCommands, ImportIntoAnEmptySceneMakesTheCameraRowAndTheModelRow) {
  editor::NewDocument(scene_, rows_);
  // Set away from 0 so the checks below show that the first import puts the current frame back at
  // 0.
  scene_.m_frame = 4;
  const auto outcome = editor::ImportModelFile(model_, folder_, scene_, rows_);
  EXPECT_TRUE(outcome.cameraAdded);
  EXPECT_FALSE(outcome.cameraFailed);
  EXPECT_TRUE(outcome.imported);
  EXPECT_TRUE(outcome.Modified());

  ASSERT_EQ(rows_.size(), 2u);
  // The camera row comes first and is keyed at frame 0 at (0, -200, -1000) with scale 1. The model
  // row follows, named after the file's stem, and becomes the selected row.
  EXPECT_EQ(rows_[0].m_name, u"カメラ初期位置");
  EXPECT_EQ(rows_[1].m_name, u"Usagi");
  ASSERT_TRUE(rows_[0].IsKey(0));
  ASSERT_TRUE(rows_[1].IsKey(0));
  const auto camera = rows_[0].GetMotion(0);
  EXPECT_EQ(camera.m_position.x, 0.0f);
  EXPECT_EQ(camera.m_position.y, -200.0f);
  EXPECT_EQ(camera.m_position.z, -1000.0f);
  EXPECT_EQ(camera.m_scale.x, 1.0f);
  EXPECT_EQ(scene_.m_frame, 0);
  EXPECT_EQ(scene_.m_selectedRow, 1);
  EXPECT_EQ(scene_.m_models.size(), 2u);
  // The camera's model file is a fixed name under DoNotTouch, while the imported model is stored
  // relative to the story folder.
  EXPECT_EQ(scene_.m_modelFiles,
            (std::vector<std::u16string>{u"DoNotTouch/Camera.mrmqo", u"models/Usagi.mqo"}));

  // A second import adds only the model; a model outside the folder is stored whole.
  const fs::path outside = scratch_.Path() / "Robo.MQO";
  // The upper-case extension is still imported, and the row is named after the stem "Robo".
  WriteQuadModel(outside);
  const auto second = editor::ImportModelFile(outside, folder_, scene_, rows_);
  EXPECT_FALSE(second.cameraAdded);
  EXPECT_TRUE(second.imported);
  ASSERT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_[2].m_name, u"Robo");
  // The stored name is the whole path in generic '/' form, converted from UTF-8 to UTF-16.
  EXPECT_EQ(scene_.m_modelFiles[2], platform::FromUtf8(outside.generic_string()));
}

// Every failing import sets a failure text or flag and leaves the models, model files, rows and
// selection exactly as the first import left them.
TEST_F(DocumentCommands, AFailedOrUnsupportedImportChangesNothingAndSaysWhy) {
  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  const auto models = scene_.m_models.size();
  const auto files = scene_.m_modelFiles;

  const fs::path broken = folder_ / "broken.mqo";
  std::ofstream(broken) << "not a model\n";
  const auto failed = editor::ImportModelFile(broken, folder_, scene_, rows_);
  EXPECT_FALSE(failed.imported);
  EXPECT_FALSE(failed.Modified());
  EXPECT_EQ(failed.failure, "the file is not a Metasequoia document");
  const auto missing = editor::ImportModelFile(folder_ / "missing.mrba", folder_, scene_, rows_);
  EXPECT_FALSE(missing.imported);
  EXPECT_EQ(missing.failure, "no such file");
  // This file holds valid model text, but the .blend extension is flagged as unsupported rather
  // than failed, and the outcome still carries a message.
  const fs::path other = folder_ / "model.blend";
  WriteQuadModel(other);
  const auto unsupported = editor::ImportModelFile(other, folder_, scene_, rows_);
  EXPECT_TRUE(unsupported.unsupported);
  EXPECT_FALSE(unsupported.imported);
  EXPECT_FALSE(unsupported.failure.empty());
  // A scene format Assimp cannot read: its reason in the message, and nothing added.
  const fs::path scene = folder_ / "model.glb";
  // The .glb extension is handed to Assimp, which cannot read this text. The result is a failure,
  // not an unsupported flag, and Assimp's own reason follows the fixed prefix.
  WriteQuadModel(scene);
  const auto unread = editor::ImportModelFile(scene, folder_, scene_, rows_);
  EXPECT_FALSE(unread.unsupported);
  EXPECT_FALSE(unread.imported);
  EXPECT_TRUE(unread.failure.starts_with("Assimp cannot read the file: ")) << unread.failure;
  EXPECT_GT(unread.failure.size(), std::string("Assimp cannot read the file: ").size());

  EXPECT_EQ(scene_.m_models.size(), models);
  EXPECT_EQ(scene_.m_modelFiles, files);
  EXPECT_EQ(rows_.size(), 2u);
  EXPECT_EQ(scene_.m_selectedRow, 1);
}

// Two recorded steps and one undo leave the document with history on both sides. The row imported
// afterwards must carry one undo and one redo entry, the same length as the other rows' history.
TEST_F(DocumentCommands, AnImportedRowsHistoryIsAsLongAsTheDocuments) {
  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  editor::RecordUndoStep(scene_, rows_);
  editor::RecordUndoStep(scene_, rows_);
  editor::Undo(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  EXPECT_EQ(rows_.back().m_undo.size(), 1u);
  EXPECT_EQ(rows_.back().m_redo.size(), 1u);
}

TEST_F(DocumentCommands, NewDocumentEmptiesTheStoryAndKeepsTheSettings) {
  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  editor::RecordUndoStep(scene_, rows_);
  // A setting changed before the second NewDocument, to check that it is kept while the rows,
  // models and undo positions are emptied.
  scene_.m_fadeTime = 2222;
  editor::NewDocument(scene_, rows_);
  EXPECT_TRUE(rows_.empty());
  EXPECT_TRUE(scene_.m_models.empty());
  EXPECT_TRUE(scene_.m_modelFiles.empty());
  EXPECT_TRUE(scene_.m_undoPositions.empty());
  EXPECT_EQ(scene_.m_fadeTime, 2222);
  EXPECT_FALSE(scene_.m_translateModel.m_faces.empty());  // the manipulators were read again
}

TEST_F(DocumentCommands, SaveWritesTheDocumentSafely) {
  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  // Starting from the package kind shows that a save sets the kind back to the document kind.
  scene_.m_fileKind = u"mrpak";
  const fs::path document = folder_ / "s.varirer";
  // SaveDocument returns an error value that tests false on success. On failure it carries a
  // reason and the target path.
  ASSERT_FALSE(editor::SaveDocument(document, scene_, rows_));
  EXPECT_EQ(scene_.m_fileKind, u"varirer");

  scene::DOrezErodoz3O read;
  scene::RowList readRows;
  read.m_fileKind = u"varirer";
  // The kind is set before reading. The model name comes back relative to the document's folder,
  // as it was stored.
  scene::LoadDocumentFile(document, read, readRows, nullptr);
  ASSERT_EQ(readRows.size(), 2u);
  EXPECT_EQ(readRows[1].m_name, u"Usagi");
  EXPECT_EQ(read.m_modelFiles[1], u"models/Usagi.mqo");

  // A folder that cannot take the file: an error naming it; the saved file stays as it was.
  const auto error = editor::SaveDocument(folder_ / "missing" / "s.varirer", scene_, rows_);
  EXPECT_TRUE(error);
  EXPECT_FALSE(error.reason.empty());
  EXPECT_EQ(error.path, folder_ / "missing" / "s.varirer");
}

TEST_F(DocumentCommands, RunWritesThePackageBesideTheDocumentOrTheProgram) {
  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);

  // For a saved document, the package is written beside it as Main.mrpak, and the plan runs the
  // Player from the program folder with the package path as its only argument.
  const auto saved = editor::WriteRunPackage(folder_ / "s.varirer", scene_, rows_, nullptr);
  ASSERT_FALSE(saved.error) << saved.error.reason;
  EXPECT_EQ(saved.packagePath, folder_ / "Main.mrpak");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "Main.mrpak"));
  EXPECT_EQ(scene_.m_fileKind, u"mrpak");
  EXPECT_EQ(saved.playerPath, platform::ProgramFolder() / "Player");
  EXPECT_EQ(saved.arguments, (std::vector<std::string>{(folder_ / "Main.mrpak").string()}));

  // A document never saved: a package of this editor process in the user's runtime folder, never
  // in the program folder (read-only when installed, and its Main.mrpak is the package Player
  // opens by default). Another editor process writes a package of its own.
  const fs::path beside = platform::ProgramFolder() / "Main.mrpak";
  // Records the time of the program folder's package, or the minimum time if there is none, so the
  // final check can show that an unsaved run never wrote there.
  const auto besideBefore = fs::exists(beside) ? fs::last_write_time(beside)
                                               : fs::file_time_type::min();
  const fs::path runtime = folder_ / "runtime";
  fs::create_directories(runtime);
  // Owner-only access, as the XDG base directory rules require of a runtime folder.
  fs::permissions(runtime, fs::perms::owner_all);
  // Keeps the previous value, null when unset, so it can be restored or removed once the child is
  // done.
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const auto unsaved = editor::WriteRunPackage("", scene_, rows_, nullptr);
  // Asking again with no document path must give the same path, so repeated runs in one editor
  // process reuse one package.
  const fs::path again = editor::RunPackagePath({});
  int fromOther[2];
  ASSERT_EQ(::pipe(fromOther), 0);
  // A forked child is a separate process. Its package path must lie in the same runtime folder but
  // differ from the parent's. It sends the path through the pipe and leaves with _exit, which
  // skips the test framework's exit handlers.
  const pid_t other = ::fork();
  if (other == 0) {
    const std::string path = editor::RunPackagePath({}).string();
    const bool written = ::write(fromOther[1], path.data(), path.size()) ==
                         static_cast<ssize_t>(path.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(fromOther[1]);
  // The parent closed its own write end above, so read reaches end of file once the child exits.
  // Without that close, the loop would block forever.
  std::string otherPackage;
  char buffer[256];
  for (ssize_t n; (n = ::read(fromOther[0], buffer, sizeof buffer)) > 0;) {
    otherPackage.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fromOther[0]);
  // Reaps the child so it does not linger after the test.
  int status = 0;
  ::waitpid(other, &status, 0);
  // Restores the environment before any ASSERT, because a failed ASSERT returns from the test and
  // would leave the variable pointing into a scratch folder that is about to be removed.
  if (oldRuntime) {
    ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ASSERT_FALSE(unsaved.error) << unsaved.error.reason;
  // Unsaved packages go in a "varirer" subfolder of the runtime folder and keep the package
  // extension.
  EXPECT_EQ(unsaved.packagePath.parent_path(), runtime / "varirer");
  EXPECT_EQ(unsaved.packagePath.extension(), ".mrpak");
  EXPECT_EQ(again, unsaved.packagePath);  // the same for each run of this editor
  EXPECT_EQ(fs::path(otherPackage).parent_path(), runtime / "varirer");
  EXPECT_NE(fs::path(otherPackage), unsaved.packagePath);
  EXPECT_TRUE(fs::is_regular_file(unsaved.packagePath));
  EXPECT_EQ(unsaved.arguments, (std::vector<std::string>{unsaved.packagePath.string()}));
  EXPECT_EQ(fs::exists(beside) ? fs::last_write_time(beside) : fs::file_time_type::min(),
            besideBefore);

  // The package is a package: its models are inside.
  scene::DOrezErodoz3O read;
  scene::RowList readRows;
  read.m_fileKind = u"mrpak";
  // Reads back the package written beside the saved document. Its two models are the camera's and
  // Usagi's.
  scene::LoadDocumentFile(folder_ / "Main.mrpak", read, readRows, nullptr);
  EXPECT_EQ(read.m_models.size(), 2u);
}

// The reported error names the program that could not be started.
TEST_F(DocumentCommands, APlayerThatIsNotThereIsReported) {
  editor::RunPlan plan;
  plan.playerPath = folder_ / "Player";
  plan.arguments = {"x"};
  const auto error = editor::StartPlayer(plan);
  EXPECT_TRUE(error);
  EXPECT_EQ(error.path, folder_ / "Player");
}

// StartDetached returns an empty string when the program starts and a non-empty message when it
// cannot.
TEST(StartDetached, PassesEveryArgumentAsItIsWithoutAShell) {
  ScratchFolder scratch("editor-start");
  // Quotes, spaces and shell syntax reach the program untouched: one file of exactly this name.
  const fs::path odd = scratch.Path() / "a \"b\" $(touch c); d";
  ASSERT_EQ(platform::StartDetached("/usr/bin/touch", {odd.string()}), "");
  // The program runs detached, so the test polls up to 200 times at 10 ms, about two seconds in
  // all, for the file to appear.
  for (int i = 0; i < 200 && !fs::exists(odd); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(odd));
  // No file "c" means the text $(touch c) was never run by a shell.
  EXPECT_FALSE(fs::exists(scratch.Path() / "c"));
  EXPECT_FALSE(platform::StartDetached(scratch.Path() / "no-such-program", {}).empty());
}

// A fake program folder holding the Player, its help page and a shader. The export copies these
// and writes the package into the target folder.
TEST_F(DocumentCommands, ExportWritesARunnableFolder) {
  const fs::path program = scratch_.Path() / "bin";
  fs::create_directories(program / "DoNotTouch");
  std::ofstream(program / "Player") << "player";
  // Executable, so the test can check that the copy keeps the owner's execute permission.
  fs::permissions(program / "Player", fs::perms::owner_all);
  std::ofstream(program / "Player.html") << "help";
  std::ofstream(program / "DoNotTouch" / "CoreShader.glsl") << "shader";
  const fs::path out = scratch_.Path() / "out";
  fs::create_directories(out);
  // An older Player already in the target, to show that the export overwrites it.
  std::ofstream(out / "Player") << "old";

  editor::NewDocument(scene_, rows_);
  ASSERT_TRUE(editor::ImportModelFile(model_, folder_, scene_, rows_).imported);
  EXPECT_TRUE(editor::ExportRunnableFolder(out, scene_, rows_, nullptr, program).empty());
  EXPECT_TRUE(fs::is_regular_file(out / "Main.mrpak"));
  std::string text;
  std::ifstream(out / "Player") >> text;
  EXPECT_EQ(text, "player");  // overwritten
  EXPECT_NE(fs::status(out / "Player").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(fs::is_regular_file(out / "Player.html"));
  EXPECT_TRUE(fs::is_regular_file(out / "DoNotTouch" / "CoreShader.glsl"));

  // A missing file is reported; the others are still written.
  fs::remove(program / "Player.html");
  const fs::path second = scratch_.Path() / "second";
  fs::create_directories(second);
  // One error is returned for each file that could not be copied, and the remaining files are
  // still written.
  const auto errors = editor::ExportRunnableFolder(second, scene_, rows_, nullptr, program);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, program / "Player.html");
  EXPECT_TRUE(fs::is_regular_file(second / "Player"));
  EXPECT_TRUE(fs::is_regular_file(second / "DoNotTouch" / "CoreShader.glsl"));
}

}  // namespace
}  // namespace editortest
