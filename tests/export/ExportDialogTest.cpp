// The export progress window over a real export (Qt's offscreen platform: the window has no
// OpenGL).
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "editor/shell/CExportDialog.h"
#include "editor/shell/ExportCommands.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;

// Qt allows one QApplication per process and needs its argc and argv to outlive it, hence the
// statics. The platform variable is set before the first construction, which is when it takes
// effect; later calls set it again harmlessly.
QApplication& App() {
  static int argc = 1;
  static char name[] = "export_dialog_tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// Snapshots the story into a JavaScript-type job that writes out/story.js. SnapshotForExport gives
// the export its own copy of the scene, so edits to story after this call do not reach it.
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
  // The third argument names the kind of export. This kind writes files, so the dialog accepts by
  // itself once progress reaches 100.
  editor::CExportDialog dialog(nullptr, Input(story, dir.path()), "Kestrum3D");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("書出し中"));
  // A zero-delay single shot runs only once exec() has entered its event loop, so the grab
  // captures the window as shown.
  QTimer::singleShot(0, [&] { dialog.grab().save(QString::fromStdString((dir.path() / "dialog.png").string())); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(fs::exists(dir.path() / "story.js"));
  EXPECT_TRUE(fs::exists(dir.path() / "models" / "hero.js"));
  // Setting VARIRER_KEEP_SCREENSHOTS to a folder keeps the screenshot there after the scratch
  // folder is gone.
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
  // For this kind the dialog never reaches 100, so without the reject after 200 ms exec() would
  // not return.
  QTimer::singleShot(200, [&] { dialog.reject(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(dir.path() / "story.js"));
}

TEST(CExportDialog, ACancelledExportDoesNotCloseTheNextWindow) {
  App();
  // An export that runs on after its window was cancelled at once.
  Story big;
  big.scene.m_materials.resize(1);
  auto& model = big.AddRow(u"big");
  // The loop adds 20000 cubes, each shifted 3 units along x, with its face indices offset by the
  // vertex count so far. This makes the model big enough that its export is still running after
  // the immediate reject.
  for (int i = 0; i < 20000; ++i) {
    scene::CModel cube;
    MakeCube(cube, 0);
    const auto base = static_cast<std::int32_t>(model.m_vertices.size());
    for (auto v : cube.m_vertices) model.m_vertices.push_back({v.x + 3.0f * i, v.y, v.z});
    for (auto face : cube.m_faces) {
      for (auto& index : face.m_indices) index += base;
      model.m_faces.push_back(face);
    }
  }
  ScratchFolder first;
  editor::CExportDialog cancelled(nullptr, Input(big, first.path()), "Kestrum3D");
  // Rejecting at once closes the window while its export goes on in the background.
  QTimer::singleShot(0, [&] { cancelled.reject(); });
  EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
  // The next window exports nothing; it stays until it is cancelled, whenever the first export
  // ends meanwhile.
  Story empty;
  ScratchFolder second;
  editor::CExportDialog next(nullptr, Input(empty, second.path()), "none");
  // If the first export's completion were routed to this window it would close it early. Here only
  // the reject after 1.5 s may end exec().
  QTimer::singleShot(1500, [&] { next.reject(); });
  EXPECT_EQ(next.exec(), QDialog::Rejected);
  // The cancelled export still ran to its end and wrote the big model's script.
  EXPECT_TRUE(fs::exists(first.path() / "models" / "big.js"));
}

TEST(CExportDialog, TheExportReadsItsOwnCopyOfTheSceneWithoutGraphics) {
  Story story;
  auto& hero = story.AddRow(u"hero");
  MakeCube(hero, 0);
  hero.m_drawGroups.resize(1);
  story.scene.m_materials.resize(1);
  story.scene.m_materials[0].m_pixels = std::make_shared<scene::PixelBuffer>(16);
  story.scene.m_playerMode = 4;
  // The story is cleared after the snapshot, so the checks below can only pass if input holds its
  // own models and rows. It keeps two of each, with hero's six cube faces at index 1; draw groups
  // and pixel buffers are dropped, and the player mode is kept.
  const auto input = Input(story, "/tmp");
  story.scene.m_models.clear();
  story.rows.clear();
  EXPECT_EQ(input.scene->m_models.size(), 2u);
  EXPECT_EQ(input.rows.size(), 2u);
  EXPECT_EQ(input.scene->m_models[1].m_faces.size(), 6u);
  EXPECT_TRUE(input.scene->m_models[1].m_drawGroups.empty());
  EXPECT_FALSE(input.scene->m_materials[0].m_pixels);
  EXPECT_EQ(input.scene->m_playerMode, 4);
}

// An export that cannot write its story script and leaves an image out ends with a warning that
// names both; an export without failures shows none.
TEST(CExportDialog, TheFailuresOfTheExportAreShownByName) {
  App();
  Story story;
  story.scene.m_materials.resize(1);
  // This texture name climbs out of the models folder, so it is refused even though private.png
  // exists there.
  story.scene.m_materials[0].m_texture = u"../private.png";
  MakeCube(story.AddRow(u"hero"), 0);
  ScratchFolder dir;
  fs::create_directories(dir.path() / "models");
  std::ofstream(dir.path() / "private.png") << "x";
  story.scene.m_materials[0].m_textureFolder =
      QString::fromStdString((dir.path() / "models").string()).toStdU16String();
  fs::create_directories(dir.path() / "story.js");  // a folder where the script would go
  story.SetSounds({u"gone.wav"});                    // a sound whose file is not there
  editor::CExportDialog dialog(nullptr, Input(story, dir.path()), "Nivolux3D");
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  // The report is read from the dialog after exec() returns, and it is checked before it is shown.
  const auto report = dialog.Report();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->unwritten.size(), 1u);
  EXPECT_EQ(report->unwritten[0].first, dir.path() / "story.js");
  EXPECT_EQ(report->refusedImages, std::vector<std::u16string>{u"../private.png"});
  // Both conversions of the missing sound failed and left nothing behind.
  ASSERT_EQ(report->failedConversions.size(), 2u);
  // One missing sound led to two failed conversions, and the first of them targets gone.mp3.
  EXPECT_EQ(report->failedConversions[0].first.filename(), "gone.mp3");
  EXPECT_TRUE(fs::is_empty(dir.path() / "sounds"));

  QString shown;
  // ReportExportFailures blocks in a modal box, so the reading and accepting of that box must be
  // queued before the call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->grab().save(QString::fromStdString((dir.path() / "failures.png").string()));
    box->accept();
  });
  editor::ReportExportFailures(nullptr, *report);
  EXPECT_TRUE(shown.contains(QStringLiteral("次のファイルを書き込めませんでした。")));
  EXPECT_TRUE(shown.contains(QString::fromStdString((dir.path() / "story.js").string())));
  EXPECT_TRUE(shown.contains(QStringLiteral("../private.png")));
  EXPECT_TRUE(shown.contains(QStringLiteral("次の音声を変換できませんでした。\ngone.mp3 (")))
      << shown.toStdString();
  if (const char* keep = std::getenv("VARIRER_KEEP_SCREENSHOTS")) {
    fs::copy_file(dir.path() / "failures.png", fs::path(keep) / "export-failures.png",
                  fs::copy_options::overwrite_existing);
  }

  // An empty report gives an empty message, so an export without failures shows nothing.
  EXPECT_TRUE(editor::ExportFailureMessage({}).isEmpty());
  exporter::WebExportReport many;
  // With 25 missing image names, the message must open with its missing-images heading and end
  // with a count of 15 of them.
  for (int i = 0; i < 25; ++i) many.missingImages.push_back(u"m" + std::u16string(1, u'a' + i % 26) + u".png");
  const QString cut = editor::ExportFailureMessage(many);
  EXPECT_TRUE(cut.startsWith(QStringLiteral("次の画像が見つかりませんでした。"))) << cut.toStdString();
  EXPECT_TRUE(cut.endsWith(QStringLiteral("ほか15件"))) << cut.toStdString();
}

}  // namespace
