#include "player/shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "platform/Paths.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPlayerView.h"
#include "shell/HelpPage.h"
#include "shell/QtPaths.h"
#include "shell/QtText.h"

namespace {
// The first start's size of the view (the story's own 4:3, below the menu), and the least a
// stored placement must leave to be restored.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;
const char kWindowTitle[] = "Vurur Varirer Player 1.7";

QSettings Profile() {
  return QSettings(QStringLiteral("Vurur Varirer Player MFC Application"), QStringLiteral("Player"));
}

QString ProgramFolder() { return ToQPath(platform::ProgramFolder()); }
}  // namespace

CMainFrame::CMainFrame(scene::DOrezErodoz3O& scene, scene::RowList& rows)
    : doc_(std::make_unique<CPlayerDoc>(this, scene, rows)) {
  view_ = new CPlayerView(this, *doc_);
  doc_->SetView(view_);
  doc_->SetOnPathChanged([this](const QString& path) { setCurrentFile(path); });
  setCentralWidget(view_);
  setAcceptDrops(true);
  createActions();
  readSettings();
  setWindowTitle(QStringLiteral("Player - %1").arg(QLatin1String(kWindowTitle)));
}

CMainFrame::~CMainFrame() {
  // The view plays the document's story: it goes first, releasing its graphics objects.
  delete centralWidget();
}

void CMainFrame::createActions() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  QAction* open = file->addAction(QStringLiteral("開く(&O)..."), this, &CMainFrame::openCommand);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  file->addSeparator();
  recentMenu_ = file->addMenu(QStringLiteral("最近使ったファイル"));
  file->addSeparator();
  file->addAction(QStringLiteral("アプリケーションの終了(&X)"), this, &QWidget::close);

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  fullScreen_ =
      view->addAction(QStringLiteral("全画面表示(&F)"), this, &CMainFrame::fullScreenCommand);
  fullScreen_->setShortcut(QKeySequence(Qt::Key_F11));
  fullScreen_->setCheckable(true);
  // The menu bar is hidden in full screen: the keys stay with the window.
  addAction(fullScreen_);
  // Esc leaves full screen; outside it the key is not taken.
  leaveFullScreen_ = new QAction(this);
  leaveFullScreen_->setShortcut(QKeySequence(Qt::Key_Escape));
  leaveFullScreen_->setEnabled(false);
  connect(leaveFullScreen_, &QAction::triggered, this, &CMainFrame::fullScreenCommand);
  addAction(leaveFullScreen_);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->addAction(QStringLiteral("目次(&H)"), this, &CMainFrame::helpCommand);
  help->addSeparator();
  help->addAction(QStringLiteral("バージョン情報 Vurur Varirer Player(&A)..."), this,
                  &CMainFrame::aboutCommand);

  // Keys without a menu entry: reload the default package, save.
  auto* reload = new QAction(this);
  reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(reload, &QAction::triggered, this, [this] { doc_->NewDocument(); });
  addAction(reload);
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, [this] { doc_->Save(); });
  addAction(save);
}

void CMainFrame::readSettings() {
  QSettings settings = Profile();
  recent_.Read(settings);
  const QByteArray geometry = settings.value(QStringLiteral("Settings/Geometry")).toByteArray();
  // A placement too small to play in (stored by an older build before its window was shown) is
  // not restored.
  if (geometry.isEmpty() || !restoreGeometry(geometry) || width() < kMinimumWidth ||
      height() < kMinimumHeight) {
    resize(kDefaultWidth, kDefaultHeight + menuBar()->sizeHint().height());
  }
  updateRecentFiles();
}

void CMainFrame::writeRecentFiles() {
  QSettings settings = Profile();
  recent_.Write(settings);
}

void CMainFrame::writePlacement() {
  // Only a window on screen has a placement worth keeping; full screen is left for the next
  // start to choose.
  if (!isVisible() || isFullScreen()) return;
  QSettings settings = Profile();
  settings.setValue(QStringLiteral("Settings/Geometry"), saveGeometry());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  writePlacement();
  QMainWindow::closeEvent(event);
}

void CMainFrame::setCurrentFile(const QString& path) {
  recent_.Add(path);
  updateRecentFiles();
  writeRecentFiles();
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(path).fileName(), QLatin1String(kWindowTitle)));
}

void CMainFrame::updateRecentFiles() {
  recentMenu_->clear();
  const QStringList& paths = recent_.Paths();
  recentMenu_->setEnabled(!paths.isEmpty());
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    recentMenu_->addAction(RecentFiles::MenuText(i, path), this, [this, path] { OpenFile(path); });
  }
}

void CMainFrame::OpenFile(const QString& path) { doc_->Open(FromQString(path)); }

void CMainFrame::openCommand() {
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), ProgramFolder(), QStringLiteral("Vurur Varirer Playerファイル(*.mrpak)"));
  if (!path.isEmpty()) OpenFile(path);
}

void CMainFrame::helpCommand() {
  OpenHelpPage(this, ProgramFolder() + QStringLiteral("/Player.html"));
}

void CMainFrame::aboutCommand() {
  QMessageBox::about(this, QStringLiteral("バージョン情報 Vurur Varirer Player"),
                     QStringLiteral("Vurur Varirer Player 1.7"));
}

void CMainFrame::fullScreenCommand() {
  // Toggling only the full-screen state gives the window back as it was, maximized or not.
  setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The menu bar, the check mark and Esc follow the window's state, whoever changed it (the
  // command, or the window manager ending full screen by itself).
  if (event->type() == QEvent::WindowStateChange && fullScreen_) {
    const bool full = isFullScreen();
    fullScreen_->setChecked(full);
    leaveFullScreen_->setEnabled(full);
    menuBar()->setVisible(!full);
  }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const auto urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) OpenFile(urls.front().toLocalFile());
}
