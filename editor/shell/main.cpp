// Varirer: the editor of 3D speech-balloon stories.
#include "editor/shell/CVarirerApp.h"
#include "shell/ProgramStart.h"

int main(int argc, char** argv) {
  UseEngineGlFormat();
  editor::shell::CVarirerApp app(argc, argv);
  app.InitInstance();
  return app.exec();
}
