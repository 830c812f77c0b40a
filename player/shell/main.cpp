// Player: plays one story package in a window.
#include <QApplication>
#include <QMessageBox>
#include <QSurfaceFormat>

#include "platform/Messages.h"
#include "player/shell/CMainFrame.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPlayerView.h"
#include "player/shell/QtText.h"
#include "scene/Globals.h"

int main(int argc, char** argv) {
  // The engine draws with OpenGL 3.3 core and a 32-bit float depth buffer of its own.
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(format);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Player"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vurur Varirer Player 1.7"));
  scene::TheScene();  // the scene object exists before the window

  CMainFrame frame;
  platform::SetMessageHandler([&frame](std::u16string_view text) {
    QMessageBox::warning(&frame, QApplication::applicationDisplayName(),
                         ToQString(std::u16string(text)));
  });

  // The first package opens once the view has its graphics objects.
  const QStringList args = QApplication::arguments();
  const QString file = args.size() > 1 ? args.at(1) : QString();
  frame.View()->SetOnDeviceReady([&frame, file] {
    if (file.isEmpty()) {
      frame.Document()->NewDocument();
    } else {
      frame.OpenFile(file);
    }
  });
  frame.show();
  const int status = app.exec();
  platform::SetMessageHandler({});
  return status;
}
