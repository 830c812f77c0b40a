// The recovery folder's copies: only those of editors that ended are found (newest first), a
// copy that cannot be read is listed apart and kept aside, not deleted, a copy taken over
// becomes this editor's own, and the folder lies where the environment says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "editor/RecoveryCopies.h"
#include "editor/RecoveryFolder.h"
#include "editor/RecoverySnapshot.h"
#include "scene/Document.h"
#include "tests/editor/EditorFixtures.h"

namespace {

namespace fs = std::filesystem;
using editor::CopyFiles;
using editor::RecoveryRecord;
using editortest::ScratchFolder;

using editortest::Bytes;

// An editor that ended: this boot's processes never have an empty boot identity.
editor::ProcessIdentity Ended(int pid) { return {pid, 1, "an earlier boot"}; }

class RecoveryCopies : public ::testing::Test {
 protected:
  RecoveryCopies() : scratch_("recovery-copies"), folder_(scratch_.Path() / "recovery") {
    fs::create_directories(folder_);
    editortest::FillRows(scene_, rows_, 3, 10);
  }

  // A copy of the story with its record.
  CopyFiles Put(const std::string& name, editor::ProcessIdentity writer, std::time_t written,
                std::optional<fs::path> story = std::nullopt) {
    const CopyFiles files = CopyFiles::Named(folder_, name);
    editor::WriteRecoverySnapshot(files.copy, editor::TakeRecoverySnapshot(scene_, rows_));
    RecoveryRecord record;
    record.story = std::move(story);
    record.written = written;
    record.writer = std::move(writer);
    editor::WriteRecord(files.record, record);
    return files;
  }

  ScratchFolder scratch_;
  fs::path folder_;
  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
};

TEST_F(RecoveryCopies, OnlyCopiesOfEditorsThatEndedAreFoundNewestFirst) {
  Put("running", editor::CurrentProcess(), 300);
  const CopyFiles older = Put("older", Ended(11), 100, fs::path("/stories/a.varirer"));
  const CopyFiles newer = Put("newer", Ended(12), 200);
  // A record whose copy is gone holds no work: it is removed. A copy being written (a dot file)
  // is no copy.
  const CopyFiles lonely = Put("lonely", Ended(13), 150);
  fs::remove(lonely.copy);
  std::ofstream(folder_ / ".older.varirer.Ab12Cd") << "half";

  const editor::LeftCopies left = editor::FindLeftCopies(folder_);
  EXPECT_TRUE(left.bad.empty());
  ASSERT_EQ(left.readable.size(), 2u);
  EXPECT_EQ(left.readable[0].files.copy, newer.copy);
  EXPECT_FALSE(left.readable[0].record.story);
  EXPECT_EQ(left.readable[1].files.copy, older.copy);
  EXPECT_EQ(left.readable[1].record.story, fs::path("/stories/a.varirer"));
  EXPECT_FALSE(fs::exists(lonely.record));
  EXPECT_TRUE(fs::exists(folder_ / "running.varirer"));  // left alone
  EXPECT_TRUE(fs::exists(folder_ / ".older.varirer.Ab12Cd"));
}

TEST_F(RecoveryCopies, CopiesThatCannotBeReadAreListedApartAndKeptAside) {
  const CopyFiles cut = Put("cut", Ended(21), 100);
  fs::resize_file(cut.copy, fs::file_size(cut.copy) * 2 / 3);
  const CopyFiles garbage = Put("garbage", Ended(22), 100);
  std::ofstream(garbage.copy, std::ios::trunc) << "not a story at all";
  const CopyFiles later = Put("later", Ended(23), 100);
  std::ofstream(later.record, std::ios::trunc) << "varirer-recovery 2\npid 23\nwhat is new\n";
  const CopyFiles damaged = Put("damaged", Ended(24), 100);
  std::ofstream(damaged.record, std::ios::trunc) << "varirer-recovery 1\nstory";
  // A later editor that still runs keeps its copy, though this one cannot read the record.
  const CopyFiles laterRunning = Put("later-running", Ended(25), 100);
  const editor::ProcessIdentity self = editor::CurrentProcess();
  std::ofstream(laterRunning.record, std::ios::trunc)
      << "varirer-recovery 2\npid " << self.pid << "\nstart " << self.start << "\nboot "
      << self.boot << "\n";
  const std::string cutBytes = Bytes(cut.copy);

  const editor::LeftCopies left = editor::FindLeftCopies(folder_);
  EXPECT_TRUE(left.readable.empty());
  ASSERT_EQ(left.bad.size(), 4u);
  for (const auto& bad : left.bad) {
    EXPECT_FALSE(bad.reason.empty()) << bad.files.copy;
    EXPECT_NE(bad.files.copy, laterRunning.copy);
    // The story is named when the record could be read, so that the author knows which it was.
    const bool recordRead = bad.files.copy == cut.copy || bad.files.copy == garbage.copy;
    EXPECT_EQ(bad.record.has_value(), recordRead) << bad.files.copy;
  }

  // Kept aside with their bytes, out of the way of the next look.
  for (const auto& bad : left.bad) {
    std::string error;
    const fs::path kept = editor::KeepAside(folder_, bad.files, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(kept.parent_path(), editor::AsideFolder(folder_));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(bad.files.copy));
  }
  EXPECT_EQ(Bytes(editor::AsideFolder(folder_) / "cut.varirer"), cutBytes);
  EXPECT_EQ(fs::status(editor::AsideFolder(folder_)).permissions() & fs::perms::all,
            fs::perms::owner_all);
  const editor::LeftCopies again = editor::FindLeftCopies(folder_);
  EXPECT_TRUE(again.readable.empty());
  EXPECT_TRUE(again.bad.empty());
  EXPECT_TRUE(fs::exists(laterRunning.copy));

  // A second copy of the same name set aside does not replace the first.
  const CopyFiles cutAgain = Put("cut", Ended(21), 100);
  std::ofstream(cutAgain.copy, std::ios::trunc) << "x";
  std::string error;
  EXPECT_EQ(editor::KeepAside(folder_, cutAgain, error).filename(), "cut-2.varirer");
  EXPECT_EQ(Bytes(editor::AsideFolder(folder_) / "cut.varirer"), cutBytes);
}

TEST_F(RecoveryCopies, ACopyTakenOverBelongsToThisEditor) {
  const CopyFiles left = Put("left", Ended(31), 100, fs::path("/stories/a.varirer"));
  const std::string bytes = Bytes(left.copy);
  const CopyFiles own = CopyFiles::Named(folder_, editor::NewCopyName());
  RecoveryRecord record;
  record.story = fs::path("/stories/a.varirer");
  record.written = 100;
  record.writer = editor::CurrentProcess();
  ASSERT_TRUE(editor::TakeOver(left, own, record));

  EXPECT_FALSE(fs::exists(left.copy));
  EXPECT_FALSE(fs::exists(left.record));
  EXPECT_EQ(Bytes(own.copy), bytes);
  EXPECT_EQ(editor::ReadRecoveryRecord(own.record).record.writer, editor::CurrentProcess());
  // Another editor started now does not offer it.
  EXPECT_TRUE(editor::FindLeftCopies(folder_).readable.empty());

  scene::DOrezErodoz3O story;
  scene::RowList rows;
  EXPECT_EQ(editor::ReadCopyStory(own.copy, story, rows), "");
  ASSERT_EQ(rows.size(), rows_.size());
  EXPECT_EQ(editortest::Cells(rows[2]), editortest::Cells(rows_[2]));
}

TEST(RecoveryFolder, LiesInTheStateFolderOrUnderHome) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
  ::setenv("HOME", "/home/author", 1);
  ::setenv("XDG_STATE_HOME", "/var/state-of-author", 1);
  EXPECT_EQ(editor::RecoveryFolder(), fs::path("/var/state-of-author/varirer/recovery"));
  ::setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(editor::RecoveryFolder(), fs::path("/home/author/.local/state/varirer/recovery"));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(editor::RecoveryFolder(), fs::path("/home/author/.local/state/varirer/recovery"));
  savedState ? ::setenv("XDG_STATE_HOME", state.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
  savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");

  ScratchFolder scratch("recovery-folder");
  const fs::path folder = scratch.Path() / "state" / "varirer" / "recovery";
  EXPECT_EQ(editor::MakePrivateFolder(folder), "");
  for (const fs::path& made : {folder, folder.parent_path(), folder.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
  std::ofstream(scratch.Path() / "file") << "x";
  EXPECT_NE(editor::MakePrivateFolder(scratch.Path() / "file" / "recovery"), "");
}

}  // namespace
