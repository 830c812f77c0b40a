// The main window's commands: routing by number, the idle update of menus and toolbar, and the
// commands the frame handles itself.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "editor/CommandRules.h"
#include "editor/DocumentCommands.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/ExportCommands.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "editor/shell/CommandTable.h"
#include "editor/shell/LockIndicators.h"
#include "editor/shell/VideoExportCommand.h"
#include "platform/Paths.h"
#include "scene/Globals.h"

namespace editor::shell {

namespace {

QColor FromColorRef(scene::COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

scene::COLORREF ToColorRef(const QColor& c) {
  return static_cast<scene::COLORREF>(c.red()) | (static_cast<scene::COLORREF>(c.green()) << 8) |
         (static_cast<scene::COLORREF>(c.blue()) << 16);
}

QString ProgramFolder() { return QString::fromStdString(platform::ProgramFolder().string()); }

}  // namespace

void CMainFrame::RunCommand(int command) {
  switch (command) {
    case kCmdNew:
      newCommand();
      break;
    case kCmdOpen:
      doc_->OpenCommand();
      break;
    case kCmdSave:
      doc_->SaveCommand();
      break;
    case kCmdSaveAs:
      doc_->SaveAsCommand();
      break;
    case kCmdUpdate:
      doc_->UpdateCommand();
      break;
    case kCmdImport:
      doc_->ImportCommand();
      break;
    case kCmdWindowsExport:
      doc_->WindowsExportCommand();
      break;
    case kCmdNivoluxExport:
    case kCmdKestrumExport:
    case kCmdJavaExport:
      exportCommand(command);
      break;
    case kCmdVideoExport:
      editor::ExportVideo(this, doc_->PathName().toStdString(),
                          [this](const std::filesystem::path& p) { return doc_->WriteStoryPackage(p); });
      break;
    case kCmdExit:
      close();
      break;
    case kCmdUndo:
    case kCmdRedo:
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdDelete:
    case kCmdCutColumn:
    case kCmdDuplicateColumn:
    case kCmdFirst:
    case kCmdPrevious:
    case kCmdNext:
      cellCommand(command);
      break;
    case kCmdRemoveModel:
      removeModelCommand();
      break;
    case kCmdTranslate:
      transformModeCommand(0);
      break;
    case kCmdRotate:
      transformModeCommand(1);
      break;
    case kCmdScale:
      transformModeCommand(2);
      break;
    case kCmdCameraGaze:
      cameraGazeCommand();
      break;
    case kCmdRun:
      doc_->RunCommand();
      break;
    case kCmdBackColor:
      backColorCommand();
      break;
    case kCmdCameraReset:
      cameraResetCommand();
      break;
    case kCmdSettings:
      settingsCommand();
      break;
    case kCmdFontColor:
      fontColorCommand();
      break;
    case kCmdPlayer1:
    case kCmdPlayer2:
    case kCmdPlayer3:
    case kCmdPlayer4:
    case kCmdPlayer5:
    case kCmdPlayer6:
      playerModeCommand(editor::PlayerModeOf(static_cast<editor::Command>(command)));
      break;
    case kCmdToolBar:
      toolBar_->setVisible(!toolBar_->isVisible());
      break;
    case kCmdStatusBar:
      statusBar()->setVisible(!statusBar()->isVisible());
      break;
    case kCmdHelp:
      helpCommand();
      break;
    case kCmdAbout:
      aboutCommand();
      break;
    default:
      break;
  }
  updateCommandUI();
}

void CMainFrame::updateCommandUI() {
  if (locks_) locks_->Update();
  const auto& scene = scene::TheScene();
  const auto& rows = scene::TheRows();
  for (const auto& [id, action] : actions_) {
    if (id == kCmdRecentFiles || id == kCmdNextPane || id == kCmdPreviousPane) continue;
    if (id == kCmdToolBar) {
      action->setChecked(toolBar_ && toolBar_->isVisible());
      continue;
    }
    if (id == kCmdStatusBar) {
      action->setChecked(statusBar()->isVisible());
      continue;
    }
    const auto command = static_cast<editor::Command>(id);
    action->setEnabled(editor::IsEnabled(command, scene, rows));
    if (action->isCheckable()) action->setChecked(editor::IsChecked(command, scene));
  }
}

void CMainFrame::newCommand() {
  if (!doc_->SaveModified()) return;
  doc_->OnNewDocument();
}

void CMainFrame::applyEffect(const editor::CommandEffect& effect) {
  if (effect.modified) doc_->SetModifiedFlag(true);
  if (effect.refresh) doc_->Refresh();
}

void CMainFrame::cellCommand(int command) {
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  editor::BlockSelection& selection = panes_.selection();
  editor::CommandEffect effect;
  switch (command) {
    case kCmdUndo:
      effect = editor::UndoCommand(scene, rows);
      break;
    case kCmdRedo:
      effect = editor::RedoCommand(scene, rows);
      break;
    case kCmdCut:
      effect = editor::Cut(scene, rows, selection, blockClip_);
      break;
    case kCmdCopy:
      effect = editor::Copy(scene, rows, selection, blockClip_);
      break;
    case kCmdPaste:
      effect = editor::Paste(scene, rows, selection, blockClip_);
      break;
    case kCmdDelete:
      effect = editor::Delete(scene, rows, selection);
      break;
    case kCmdCutColumn:
      effect = editor::CutColumn(scene, rows, selection);
      break;
    case kCmdDuplicateColumn:
      effect = editor::DuplicateColumn(scene, rows, selection);
      break;
    case kCmdFirst:
      effect = editor::FirstFrame(scene);
      break;
    case kCmdPrevious:
      effect = editor::PreviousFrame(scene);
      break;
    case kCmdNext:
      effect = editor::NextFrame(scene);
      break;
    default:
      return;
  }
  applyEffect(effect);
}

void CMainFrame::removeModelCommand() {
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  const std::int32_t selected = scene.m_selectedRow;
  if (selected < 1 || static_cast<std::size_t>(selected) >= rows.size()) return;
  // The removal records no undo step: it is asked for first.
  const QString question = QString::fromStdU16String(std::u16string(editor::kRemoveModelQuestion))
                               .arg(QString::fromStdU16String(
                                   rows[static_cast<std::size_t>(selected)].m_name));
  if (QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  editor::CommandEffect effect;
  view_->makeCurrent();  // the model's buffers are released on the view's device
  effect = editor::RemoveModel(scene, rows);
  view_->doneCurrent();
  if (effect.modified) doc_->SetModifiedFlag(true);
  // The timeline, the coordinate pane and the animation list show the row now at the selection.
  if (effect.refresh) doc_->UpdateAllViews(nullptr, kHintSelectionChanged);
}

void CMainFrame::transformModeCommand(std::int32_t mode) {
  editor::SetTransformMode(scene::TheScene(), mode);
  panes_.showSelectedValues();
}

void CMainFrame::cameraGazeCommand() {
  editor::ToggleCameraGaze(scene::TheScene(), scene::TheRows());
}

void CMainFrame::cameraResetCommand() { editor::ResetCamera(scene::TheScene()); }

void CMainFrame::backColorCommand() {
  auto& scene = scene::TheScene();
  const QColor chosen = QColorDialog::getColor(FromColorRef(scene.m_backColor), this);
  if (!chosen.isValid()) return;
  applyEffect(editor::SetBackColor(scene, ToColorRef(chosen)));
}

void CMainFrame::fontColorCommand() {
  auto& scene = scene::TheScene();
  const QColor chosen = QColorDialog::getColor(FromColorRef(scene.m_fontColor), this);
  if (!chosen.isValid()) return;
  applyEffect(editor::SetFontColor(scene, ToColorRef(chosen)));
  view_->makeCurrent();
  view_->CreateTextTarget();
  view_->doneCurrent();
}

void CMainFrame::settingsCommand() {
  auto& scene = scene::TheScene();
  const auto entered =
      panes_.settingsDialog(this, doc_->DocumentFolder(), editor::CurrentSettings(scene));
  if (!entered) return;
  applyEffect(
      editor::ApplySettings(*entered, doc_->DocumentFolder(), scene, engine::audio::TheAudio()));
  panes_.clearAndReselect();
}

void CMainFrame::playerModeCommand(std::int32_t mode) {
  applyEffect(editor::SetPlayerMode(scene::TheScene(), mode));
}

void CMainFrame::helpCommand() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramFolder() + QStringLiteral("/Varirer.html")));
}

void CMainFrame::aboutCommand() {
  QMessageBox box(this);
  box.setWindowTitle(QStringLiteral("バージョン情報 Vurur Varirer"));
  // The program's icon, or the desktop style's information picture while it has none.
  const QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) {
    box.setIcon(QMessageBox::Information);
  } else {
    box.setIconPixmap(icon.pixmap(32, 32));
  }
  box.setText(QStringLiteral("Vurur Varirer, Version 2.2"));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void CMainFrame::exportCommand(int command) {
  const std::filesystem::path documentPath = doc_->PathName().toStdString();
  const auto markModified = [this] { doc_->SetModifiedFlag(true); };
  switch (command) {
    case kCmdNivoluxExport:
      editor::ExportNivolux3D(this, documentPath, markModified);
      break;
    case kCmdKestrumExport:
      editor::ExportKestrum3D(this, documentPath, markModified);
      break;
    case kCmdJavaExport:
      editor::ExportJava(this);
      break;
    default:
      break;
  }
}

}  // namespace editor::shell
