#pragma once
// The editor application: the profile, the main window with its four panes, and the start-up
// document (the file named on the command line, or a new one) once the 3D view has its device.
#include <QApplication>
#include <memory>

namespace editor::shell {

class CMainFrame;

class CVarirerApp : public QApplication {
 public:
  CVarirerApp(int& argc, char** argv);
  ~CVarirerApp() override;

  // Creates and shows the main window; the first document opens once the view can draw.
  void InitInstance();

 private:
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace editor::shell
