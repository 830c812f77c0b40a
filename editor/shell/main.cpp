// Varirer: the editor of 3D speech-balloon stories.
#include <QSurfaceFormat>

#include "editor/shell/CVarirerApp.h"

int main(int argc, char** argv) {
  // The engine draws with OpenGL 3.3 core into targets of its own.
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  QSurfaceFormat::setDefaultFormat(format);

  editor::shell::CVarirerApp app(argc, argv);
  app.InitInstance();
  return app.exec();
}
