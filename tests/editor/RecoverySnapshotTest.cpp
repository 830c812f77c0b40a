// The recovery copy's snapshot and writer: a copy holds exactly the bytes a save of the same
// story holds; edits made after the snapshot, through the undo history or straight into the
// cells, never reach it; taking it leaves the undo history as it would have been; and the writer
// thread does its work in the order asked, so a removal after a write leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "editor/RecoverySchedule.h"
#include "editor/RecoverySnapshot.h"
#include "editor/RecoveryWriter.h"
#include "editor/UndoHistory.h"
#include "scene/Document.h"
#include "tests/editor/EditorFixtures.h"

namespace {

namespace fs = std::filesystem;
using editortest::Cells;
using editortest::FillRows;
using editortest::ScratchFolder;

using editortest::Bytes;

// A story whose every stored setting differs from a new scene's.
void FillStory(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  FillRows(scene, rows, 4, 20);
  scene.m_modelFiles = {u"DoNotTouch/Camera.mrmqo", u"models/a.mqo", u"/abs/b.mqo", u"c.mqo"};
  scene.m_frameCount = 777;
  scene.m_playerMode = 4;
  scene.m_cameraMoveTime = 2500;
  scene.m_fadeTime = 3500;
  scene.m_backColor = 0x123456;
  scene.m_fontColor = 0xABCDEF;
  scene.m_fieldOfView = 42.5f;
  scene.m_fontSize = 33.0f;
  scene.m_nearClip = 0.25f;
  scene.m_farClip = 5000.0f;
  scene.m_soundFolder = u"音";
  scene.m_viewCamera.m_position = {1, 2, 3};
  scene.m_viewCamera.m_rotation = {4, 5, 6};
  rows[1].m_lock = true;
  rows[2].m_name = u"Fukidashi";
  rows[2].SetWords(3, u"こんにちは");
}

TEST(RecoverySnapshot, TheCopyHoldsTheBytesOfASaveOfTheSameStory) {
  ScratchFolder folder("recovery-snapshot");
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillStory(scene, rows);
  editor::RecordUndoStep(scene, rows);  // some rows shared with the history, some not
  rows[3].SetWords(1, u"後");

  const editor::RecoverySnapshot snapshot = editor::TakeRecoverySnapshot(scene, rows);
  editor::WriteRecoverySnapshot(folder.Path() / "copy.varirer", snapshot);
  scene.m_fileKind = u"varirer";
  scene::SaveDocumentFile(folder.Path() / "saved.varirer", scene, rows, nullptr);
  EXPECT_EQ(Bytes(folder.Path() / "copy.varirer"), Bytes(folder.Path() / "saved.varirer"));
}

TEST(RecoverySnapshot, LaterEditsDoNotReachTheSnapshot) {
  ScratchFolder folder("recovery-snapshot");
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillStory(scene, rows);
  scene.m_fileKind = u"varirer";
  scene::SaveDocumentFile(folder.Path() / "before.varirer", scene, rows, nullptr);

  const editor::RecoverySnapshot snapshot = editor::TakeRecoverySnapshot(scene, rows);
  // Edits of every kind after it: through the history, straight into a cell, a row added and
  // renamed, a setting changed, cells undone to an older state.
  editor::RecordUndoStep(scene, rows);
  rows[0].m_cells[0].m_motion.m_position.x = -1;
  rows[1].RemoveCell(0);
  rows[2].m_name = u"renamed";
  rows.emplace_back();
  scene.m_frameCount = 1;
  editor::Undo(scene, rows);
  rows[3].m_cells.clear();

  editor::WriteRecoverySnapshot(folder.Path() / "copy.varirer", snapshot);
  EXPECT_EQ(Bytes(folder.Path() / "copy.varirer"), Bytes(folder.Path() / "before.varirer"));
}

TEST(RecoverySnapshot, TakingItLeavesTheUndoHistoryAsItWouldHaveBeen) {
  // A cell handed out for writing before a step may still be written after it; the snapshot
  // between them must not make the next step miss that write.
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillRows(scene, rows, 2, 4);
  scene::CTimeLineData* cell = &rows[1].m_cells[2];
  editor::RecordUndoStep(scene, rows);
  editor::TakeRecoverySnapshot(scene, rows);
  cell->m_kind = scene::kEmptyCell;
  editor::RecordUndoStep(scene, rows);
  rows[1].m_cells[0].m_kind = scene::kEmptyCell;
  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 - 103");
  editor::Undo(scene, rows);
  EXPECT_EQ(Cells(rows[1]), "100 101 102 103");
}

TEST(RecoveryWriter, WritesOnItsThreadAndRemovesInTheOrderAsked) {
  ScratchFolder folder("recovery-writer");
  const fs::path recovery = folder.Path() / "state" / "varirer" / "recovery";
  const editor::CopyFiles files = editor::CopyFiles::Named(recovery, "own");
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillStory(scene, rows);
  editor::RecoveryRecord record;
  record.story = "/home/a/s.varirer";
  record.writer = editor::CurrentProcess();

  std::vector<editor::RecoveryWriter::Result> results;
  std::mutex resultsMutex;
  {
    editor::RecoveryWriter writer(recovery, files, [&](const auto& result) {
      std::lock_guard lock(resultsMutex);
      results.push_back(result);
    });
    writer.Write(editor::TakeRecoverySnapshot(scene, rows), record);
    writer.Wait();
    ASSERT_TRUE(fs::exists(files.copy));
    const auto parsed = editor::ReadRecoveryRecord(files.record);
    ASSERT_EQ(parsed.problem, editor::RecordProblem::None) << parsed.reason;
    EXPECT_EQ(parsed.record.story, record.story);
    EXPECT_GT(parsed.record.written, 0);
    // The folder is the user's alone.
    EXPECT_EQ(fs::status(recovery).permissions() & fs::perms::all, fs::perms::owner_all);

    // A write and at once a removal: nothing stays, however the thread was scheduled.
    for (int i = 0; i < 20; ++i) {
      writer.Write(editor::TakeRecoverySnapshot(scene, rows), record);
      writer.Remove();
    }
    writer.Wait();
    EXPECT_FALSE(fs::exists(files.copy));
    EXPECT_FALSE(fs::exists(files.record));
    writer.Write(editor::TakeRecoverySnapshot(scene, rows), record);
  }
  // Ending the writer finishes the write asked for, leaving no temporary file.
  EXPECT_TRUE(fs::exists(files.copy));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(recovery)) ++entries;
  EXPECT_EQ(entries, 2u);
  std::lock_guard lock(resultsMutex);
  ASSERT_FALSE(results.empty());
  for (const auto& result : results) EXPECT_TRUE(result.written) << result.error;
}

TEST(RecoveryWriter, AStateFolderThatCannotBeWrittenIsReportedAndTheStoryKept) {
  ScratchFolder folder("recovery-writer");
  // A file where the folder should be: no user, not even the superuser, can make it.
  std::ofstream(folder.Path() / "varirer") << "not a folder";
  const fs::path recovery = folder.Path() / "varirer" / "recovery";
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  FillStory(scene, rows);
  std::vector<editor::RecoveryWriter::Result> results;
  std::mutex resultsMutex;
  editor::RecoveryWriter writer(recovery, editor::CopyFiles::Named(recovery, "own"),
                                [&](const auto& result) {
                                  std::lock_guard lock(resultsMutex);
                                  results.push_back(result);
                                });
  writer.Write(editor::TakeRecoverySnapshot(scene, rows), {});
  writer.Wait();
  std::lock_guard lock(resultsMutex);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].written);
  EXPECT_NE(results[0].error.find("varirer"), std::string::npos) << results[0].error;
  EXPECT_EQ(Bytes(folder.Path() / "varirer"), "not a folder");
}

TEST(RecoverySchedule, ACopyIsDueOneIntervalAfterTheFirstChangeItDoesNotHold) {
  using namespace std::chrono_literals;
  const auto t0 = editor::RecoverySchedule::Clock::time_point{} + 1000s;
  editor::RecoverySchedule schedule(30s);
  EXPECT_FALSE(schedule.Due());
  schedule.Changed(t0);
  schedule.Changed(t0 + 20s);  // a later change does not put the copy off
  EXPECT_EQ(schedule.Due(), t0 + 30s);
  EXPECT_FALSE(schedule.TakeDue(t0 + 29s));
  EXPECT_TRUE(schedule.TakeDue(t0 + 30s));
  EXPECT_FALSE(schedule.Due());  // nothing changed since: nothing is written
  schedule.Changed(t0 + 45s);
  EXPECT_EQ(schedule.Due(), t0 + 75s);
  schedule.Clean();  // saved: the change is in the story's file
  EXPECT_FALSE(schedule.TakeDue(t0 + 100s));

  editor::RecoverySchedule off(0s);
  off.Changed(t0);
  EXPECT_FALSE(off.Due());
}

}  // namespace
