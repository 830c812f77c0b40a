// Player: plays one story package in a window.
#include <QSurfaceFormat>

#include "player/shell/CPlayerApp.h"

int main(int argc, char** argv) {
  // The engine draws with OpenGL 3.3 core into targets of its own.
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  QSurfaceFormat::setDefaultFormat(format);

  CPlayerApp app(argc, argv);
  app.InitInstance();
  return app.exec();
}
