// The export progress window over a real export (Qt's offscreen platform: the window has no
// OpenGL).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "editor/shell/CExportDialog.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;

QApplication& App() {
  static int argc = 1;
  static char name[] = "export_dialog_tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

editor::WebExportInput Input(const Story& story, const fs::path& out) {
  exporter::WebExportJob job;
  job.chosenPath = out / "story.js";
  job.fileType = exporter::WebFileType::JavaScript;
  return editor::SnapshotForExport(job, story.scene, story.rows, story.sounds);
}

TEST(CExportDialog, ClosesWithOkWhenTheExportReaches100) {
  App();
  Story story;
  story.scene.m_materials.resize(1);
  MakeCube(story.AddRow(u"hero"), 0);
  ScratchFolder dir;
  editor::CExportDialog dialog(nullptr, Input(story, dir.path()), "Kestrum3D");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("書出し中"));
  QTimer::singleShot(0, [&] { dialog.grab().save(QString::fromStdString((dir.path() / "dialog.png").string())); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(exporter::ExportProgress().load(), 100.0f);
  EXPECT_TRUE(fs::exists(dir.path() / "story.js"));
  EXPECT_TRUE(fs::exists(dir.path() / "models" / "hero.js"));
  if (const char* keep = std::getenv("VARIRER_KEEP_SCREENSHOTS")) {
    fs::copy_file(dir.path() / "dialog.png", fs::path(keep) / "export-dialog.png",
                  fs::copy_options::overwrite_existing);
  }
}

TEST(CExportDialog, AnotherKindExportsNothingAndCancelCloses) {
  App();
  Story story;
  ScratchFolder dir;
  editor::CExportDialog dialog(nullptr, Input(story, dir.path()), "nivolux3d");
  QTimer::singleShot(200, [&] { dialog.reject(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(dir.path() / "story.js"));
}

TEST(CExportDialog, TheExportReadsItsOwnCopyOfTheScene) {
  Story story;
  MakeCube(story.AddRow(u"hero"), 0);
  const auto input = Input(story, "/tmp");
  story.scene.m_models.clear();
  story.rows.clear();
  EXPECT_EQ(input.scene->m_models.size(), 2u);
  EXPECT_EQ(input.rows.size(), 2u);
  EXPECT_EQ(input.scene->m_models[1].m_faces.size(), 6u);
}

}  // namespace
