#include "editor/shell/SilentSoundNotice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "engine/audio/StartFailureReport.h"

namespace editor::shell {

namespace {

QString NoticeText(engine::audio::StartStage stage) {
  const QString silent =
      QStringLiteral("お話は音なしで再生されます。編集と保存はそのまま続けられます。");
  if (stage == engine::audio::StartStage::Engine) {
    return QStringLiteral("音声ライブラリ (OpenAL) を読み込めません。\n") + silent;
  }
  return QStringLiteral("サウンドデバイスが見つかりません。\n") + silent;
}

}  // namespace

void InstallSilentSoundNotice(QWidget& window) {
  QPointer<QWidget> parent(&window);
  auto told = std::make_shared<std::atomic<bool>>(false);
  engine::audio::SetStartFailureHandler([parent, told](engine::audio::StartStage stage) {
    if (told->exchange(true) || !parent) return;
    // The bank may be built on the thread that reads a story; the message is the window's, and
    // it comes after the open or save that met the failure has finished.
    QMetaObject::invokeMethod(
        parent,
        [parent, stage] {
          if (!parent) return;
          auto* box = new QMessageBox(QMessageBox::Information,
                                      QApplication::applicationDisplayName(), NoticeText(stage),
                                      QMessageBox::Ok, parent);
          box->setObjectName(QStringLiteral("SilentSoundNotice"));
          box->setAttribute(Qt::WA_DeleteOnClose);
          box->setWindowModality(Qt::NonModal);
          box->show();
        },
        Qt::QueuedConnection);
  });
}

void RemoveSilentSoundNotice() { engine::audio::SetStartFailureHandler({}); }

}  // namespace editor::shell
