#pragma once
// The player's main window: the menu, the recent files, dropped files, full screen and the view.
#include <QMainWindow>
#include <memory>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"
#include "shell/RecentFiles.h"

class CPlayerDoc;
class CPlayerView;
class QAction;
class QMenu;

class CMainFrame : public QMainWindow {
 public:
  // The window over the story held in scene and rows, which its document hands to the view.
  CMainFrame(scene::DOrezErodoz3O& scene, scene::RowList& rows);
  ~CMainFrame() override;

  CPlayerView* View() const { return view_; }
  CPlayerDoc* Document() const { return doc_.get(); }

  // Opens a file named on the command line or dropped on the window.
  void OpenFile(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void createActions();
  void readSettings();
  void writeRecentFiles();
  void writePlacement();
  void setCurrentFile(const QString& path);
  void updateRecentFiles();
  void openCommand();
  void helpCommand();
  void aboutCommand();
  // Fills the screen with the story, or gives the window back.
  void fullScreenCommand();

  std::unique_ptr<CPlayerDoc> doc_;
  CPlayerView* view_;
  QMenu* recentMenu_ = nullptr;
  QAction* fullScreen_ = nullptr;
  QAction* leaveFullScreen_ = nullptr;
  RecentFiles recent_;
};
