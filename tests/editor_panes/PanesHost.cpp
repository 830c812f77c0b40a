// A small window that holds the three panes the way the editor's frame lays them out (coordinate
// pane and timeline on top, the animation list below), over a story of four rows with Japanese
// names, for the panes' window test. It reports where the grid and the coordinate boxes are, and
// Ctrl+S writes the story through the archive to the path given as its argument.
#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "editor/CellCommands.h"
#include "editor/shell/CEditorPane.h"
#include "editor/shell/PaneFactory.h"
#include "editor/shell/panes/CSettingDialog.h"
#include "editor/shell/timeline/CTimeLineCtrl.h"
#include "editor/shell/timeline/CTimeLineView.h"
#include "engine/audio/CAudio.h"
#include "platform/Encoding.h"
#include "scene/Document.h"
#include "shell/ActiveWindowReport.h"

namespace {

using editor::shell::CEditorPane;

class HostDocument : public editor::shell::DocumentHost {
 public:
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::unique_ptr<engine::audio::CAudio> bank;
  std::vector<CEditorPane*> panes;
  bool modified = false;

  scene::DOrezErodoz3O& Scene() override { return scene; }
  scene::RowList& Rows() override { return rows; }
  const std::unique_ptr<engine::audio::CAudio>& SoundBank() override { return bank; }

  void SetModifiedFlag(bool on) override { modified = on; }
  void UpdateAllViews(CEditorPane* sender, int hint) override {
    for (auto* pane : panes) {
      if (pane != sender) pane->OnUpdate(sender, hint);
    }
  }
  std::filesystem::path DocumentFolder() const override { return {}; }
  void Refresh() override {}
  void AddSoundFiles(const std::vector<std::filesystem::path>&) override {}
};

void Report(const char* what, QWidget* widget, QPoint local) {
  const QPoint global = widget->mapToGlobal(local);
  std::printf("%s %d %d\n", what, global.x(), global.y());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_panes_host OUTPUT.varirer\n");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Varirer"));

  auto document = std::make_unique<HostDocument>();
  auto& scene = document->scene;
  auto& rows = document->rows;
  for (const char16_t* name : {u"カメラ", u"少女モデル", u"吹き出しFukidashi", u"背景Background"}) {
    scene::AppendRow(scene, rows, name);
  }
  scene.m_selectedRow = 0;
  // A sound bank that plays nothing: no sound card is needed.
  document->bank = std::make_unique<engine::audio::CAudio>([] {
    return engine::audio::OutputStart{nullptr, engine::audio::StartStage::Engine,
                                      engine::audio::kFail};
  });
  document->bank->m_sounds.push_back(engine::audio::MakeStopEntry());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Panes"));
  auto* layout = new QGridLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  // The panes made and joined as the editor's frame makes them.
  const editor::shell::PaneSet panes = editor::shell::CreatePanes(&window, &window, *document);
  auto* coordinate = panes.coordinate;
  auto* timeline = static_cast<editor::shell::CTimeLineView*>(panes.timeline);
  auto* animation = panes.animation;
  auto* filler = new QWidget(&window);
  coordinate->setFixedWidth(200);
  animation->setFixedWidth(200);
  layout->addWidget(coordinate, 0, 0);
  layout->addWidget(timeline, 0, 1);
  layout->addWidget(animation, 1, 0);
  layout->addWidget(filler, 1, 1);
  layout->setRowMinimumHeight(0, 150);
  layout->setRowStretch(0, 0);
  layout->setRowStretch(1, 1);
  document->panes = panes.panes;

  auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &window);
  save->setContext(Qt::ApplicationShortcut);
  QObject::connect(save, &QShortcut::activated, [&] {
    try {
      scene::SaveDocumentFile(output, scene, rows, nullptr);
      std::printf("saved\n");
    } catch (const std::exception& error) {
      std::printf("save failed: %s\n", error.what());
    }
    std::fflush(stdout);
  });

  // Ctrl+E: the settings dialog over the story's values; OK prints the values the settings
  // command would store.
  auto* settings = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), &window);
  settings->setContext(Qt::ApplicationShortcut);
  QObject::connect(settings, &QShortcut::activated, [&] {
    editor::shell::CSettingDialog dialog(&window, {}, editor::CurrentSettings(scene));
    if (dialog.exec() != QDialog::Accepted) {
      std::printf("settings cancelled\n");
    } else {
      const auto v = editor::ClampSettings(dialog.Values());
      std::printf("settings %d %d %g %s %g %g %g\n", v.cameraMoveTime, v.fadeTime,
                  static_cast<double>(v.fieldOfView), platform::ToUtf8(v.soundFolder).c_str(),
                  static_cast<double>(v.fontSize), static_cast<double>(v.nearClip),
                  static_cast<double>(v.farClip));
    }
    std::fflush(stdout);
  });

  window.setGeometry(0, 0, 1000, 600);
  ReportActiveWindows();
  window.show();
  document->UpdateAllViews(nullptr, editor::shell::kHintOpened);
  QTimer::singleShot(500, [&] {
    auto* grid = timeline->Control()->viewport();
    Report("grid", grid, QPoint(0, 0));
    const auto edits = coordinate->findChildren<QLineEdit*>();
    for (auto* edit : edits) {
      Report(qPrintable(edit->objectName()), edit, edit->rect().center());
    }
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
