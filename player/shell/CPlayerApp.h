#pragma once
// The player application: start-up in order (profile, window, document, the package named on
// the command line or the default one), and the routing of user-facing messages to dialogs.
#include <QApplication>
#include <memory>

class CMainFrame;

class CPlayerApp : public QApplication {
 public:
  CPlayerApp(int& argc, char** argv);
  ~CPlayerApp() override;

  // Creates and shows the main window; the package opens once the view has its graphics objects.
  void InitInstance();

 private:
  std::unique_ptr<CMainFrame> frame_;
};
