// Model files read in halves, as the editor reads them off its window's thread: a cancelled
// import leaves the story as it was, and a story with a model that cannot be read (missing,
// broken, or its read cancelled) keeps every row and model-file entry, so that a save writes the
// same story back.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/DocumentCommands.h"
#include "editor/DocumentOpen.h"
#include "gpu/headless/HeadlessDevice.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "scene/Document.h"
#include "tests/editor/EditorFixtures.h"
#include "tests/support/RowDifference.h"

namespace editortest {
namespace {

using importer::ModelReadStatus;

class DocumentRead : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.m_device = std::make_shared<gpu::HeadlessDevice>();
    folder_ = scratch_.Path() / "Story";
    fs::create_directories(folder_ / "models");
    for (const char* name : {"A.mqo", "B.mqo", "C.mqo"}) {
      WriteQuadModel(folder_ / "models" / name);
    }
  }

  // The story of the camera and three models, each row keyed at a frame of its own.
  fs::path WriteStory() {
    scene::DOrezErodoz3O story;
    scene::RowList rows;
    story.m_device = std::make_shared<gpu::HeadlessDevice>();
    editor::NewDocument(story, rows);
    for (const char* name : {"A.mqo", "B.mqo", "C.mqo"}) {
      const auto outcome =
          editor::ImportModelFile(folder_ / "models" / name, folder_, story, rows);
      EXPECT_TRUE(outcome.imported) << outcome.failure;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      scene::CMotion motion = rows[r].GetMotion(0);
      motion.m_position.x = 10.0f * static_cast<float>(r);
      rows[r].SetMotion(static_cast<std::int32_t>(r) + 2, motion);
    }
    rows[2].m_cells[0].m_words = u"台詞";
    const fs::path path = folder_ / "Story.varirer";
    EXPECT_FALSE(editor::SaveDocument(path, story, rows));
    scene::LoadDocumentFile(path, written_, writtenRows_, nullptr);
    return path;
  }

  ScratchFolder scratch_{"editor-document-read"};
  fs::path folder_;
  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
  std::unique_ptr<engine::audio::CAudio> audio_;
  scene::DOrezErodoz3O written_;  // the story as its file holds it
  scene::RowList writtenRows_;
};

TEST_F(DocumentRead, ACancelledImportChangesNothingNotEvenTheCamera) {
  // Into an empty story (which would get its camera row first) and into one with models.
  editor::NewDocument(scene_, rows_);
  const fs::path model = folder_ / "models" / "A.mqo";
  for (int round = 0; round < 2; ++round) {
    const auto models = scene_.m_models.size();
    const auto files = scene_.m_modelFiles;
    const auto rows = rows_;
    const auto materials = scene_.m_materials.size();
    importer::ModelData data;
    const importer::ModelReadResult read =
        importer::ReadModelData(platform::FromUtf8(model.string()), data);
    ASSERT_TRUE(read.ok()) << importer::ModelReadText(read);
    // The author cancelled just as the reader was done: the model read is dropped all the same.
    const auto cancelled = editor::FinishImport(model, folder_, scene_, rows_,
                                                {ModelReadStatus::Cancelled, {}}, std::move(data));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.Modified());
    EXPECT_FALSE(cancelled.imported);
    EXPECT_EQ(scene_.m_models.size(), models);
    EXPECT_EQ(scene_.m_materials.size(), materials);
    EXPECT_EQ(scene_.m_modelFiles, files);
    EXPECT_EQ(testsupport::RowDifference(rows, rows_), "");

    // The same data not cancelled is imported.
    importer::ModelData again;
    const auto read2 = importer::ReadModelData(platform::FromUtf8(model.string()), again);
    const auto imported =
        editor::FinishImport(model, folder_, scene_, rows_, read2, std::move(again));
    EXPECT_TRUE(imported.imported) << imported.failure;
    EXPECT_EQ(rows_.size(), round == 0 ? 2u : 3u);
  }
}

TEST_F(DocumentRead, AFailedModelKeepsTheRowsAndASaveWritesTheSameStoryBack) {
  const fs::path path = WriteStory();
  const fs::path b = folder_ / "models" / "B.mqo";
  struct Case {
    const char* name;
    std::function<void()> damage;  // done to B.mqo before the open
    bool cancelB;                  // B's read comes back cancelled
    const char* message;           // the reason the open gives, when known
  };
  const Case cases[] = {
      {"missing", [&] { fs::remove(b); }, false, "no such file"},
      {"not a model", [&] { std::ofstream(b) << "not a model\n"; }, false, nullptr},
      {"cancelled", [] {}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteQuadModel(b);
    c.damage();
    scene_.m_frame = 5;
    scene_.m_selectedRow = 1;
    editor::DocumentOpening opening(path, path, scene_, rows_, audio_,
                                    [] { return engine::audio::AudioOutput::OpenLoopback(44100); });
    ASSERT_EQ(opening.ModelFiles().size(), 4u);
    EXPECT_EQ(opening.ModelFiles()[2], fs::absolute(b));
    while (opening.Reading()) {
      const fs::path& file = opening.ModelFiles()[opening.Added()];
      importer::ModelData data;
      importer::ModelReadResult read =
          importer::ReadModelData(platform::FromUtf8(file.string()), data);
      if (c.cancelB && file == fs::absolute(b)) read = {ModelReadStatus::Cancelled, {}};
      opening.AddModel(read, std::move(data));
    }
    EXPECT_EQ(opening.Added(), 3u) << "the reading ends at the model that failed";
    const editor::OpenOutcome outcome = opening.Finish();
    EXPECT_EQ(outcome.status, editor::OpenStatus::ModelFailed);
    EXPECT_EQ(outcome.failedModel, fs::absolute(b));
    EXPECT_FALSE(outcome.message.empty());
    if (c.message) {
      EXPECT_EQ(outcome.message, c.message);
    }
    EXPECT_GT(scene_.m_models[1].m_faces.size(), 0u) << "the model before it stays";

    // Every row and entry as the file has them; a save writes them back unchanged.
    EXPECT_EQ(testsupport::RowDifference(writtenRows_, rows_), "");
    EXPECT_EQ(scene_.m_modelFiles, written_.m_modelFiles);
    const fs::path saved = folder_ / "Saved.varirer";
    ASSERT_FALSE(editor::SaveDocument(saved, scene_, rows_));
    scene::DOrezErodoz3O reread;
    scene::RowList rereadRows;
    scene::LoadDocumentFile(saved, reread, rereadRows, nullptr);
    EXPECT_EQ(testsupport::RowDifference(writtenRows_, rereadRows), "");
    EXPECT_EQ(reread.m_modelFiles, written_.m_modelFiles);
  }

  // The whole story once B reads again: every model, and the position before the open.
  WriteQuadModel(b);
  scene_.m_frame = 5;
  scene_.m_selectedRow = 1;
  const auto opened = editor::OpenDocument(
      path, scene_, rows_, audio_, [] { return engine::audio::AudioOutput::OpenLoopback(44100); });
  EXPECT_EQ(opened.status, editor::OpenStatus::Opened) << opened.message;
  EXPECT_EQ(scene_.m_models.size(), 4u);
  EXPECT_EQ(scene_.m_frame, 5);
  EXPECT_EQ(scene_.m_selectedRow, 1);
}

}  // namespace
}  // namespace editortest
