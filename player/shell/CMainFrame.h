#pragma once
// The player's main window: the menu, the recent files, dropped files and the view.
#include <QMainWindow>
#include <QStringList>

class CPlayerDoc;
class CPlayerView;
class QMenu;

class CMainFrame : public QMainWindow {
 public:
  CMainFrame();

  CPlayerView* View() const { return view_; }
  CPlayerDoc* Document() const { return doc_; }

  // Opens a file named on the command line or dropped on the window.
  void OpenFile(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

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

  CPlayerView* view_;
  CPlayerDoc* doc_;
  QMenu* recentMenu_ = nullptr;
  QStringList recent_;
};
