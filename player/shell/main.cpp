// Player: plays one story package in a window.
#include "player/shell/CPlayerApp.h"
#include "shell/ProgramStart.h"

int main(int argc, char** argv) {
  UseEngineGlFormat();
  CPlayerApp app(argc, argv);
  app.InitInstance();
  return app.exec();
}
