/*
 * Runs the export menu commands. Each command asks for a target with AskSavePath, which returns
 * the chosen path and the 1-based index of the chosen filter. RefusedOverStoryFile then stops any
 * export whose output would overwrite a file the story reads. A browser export builds a
 * WebExportJob and runs it in CExportDialog. It announces success with SayExported, or shows the
 * warning that ExportFailureMessage builds from the job's report. The Java export writes directly
 * through WriteJavaTimeline and calls no modified callback.
 */
#include "editor/shell/ExportCommands.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include "editor/StoryFiles.h"
#include "editor/shell/CExportDialog.h"
#include "editor/shell/DialogStart.h"
#include "editor/shell/ExportDone.h"
#include "export/JavaTimeline.h"
#include "platform/Paths.h"
#include "shell/QtPaths.h"

namespace editor {
namespace {

// Value-initialising this (as `return {}` does) gives an empty path and fileType 0, which callers
// read as a cancelled dialog.
struct SaveChoice {
  std::filesystem::path path;
  int fileType = 0;  // 1-based index of the chosen filter; 0 when cancelled
};

// A save dialog that asks before replacing a file, opening beside the document; a name typed
// without an extension gets the extension of the chosen file type.
SaveChoice AskSavePath(QWidget* parent, const std::filesystem::path& documentPath,
                       const QStringList& filters, const QStringList& suffixes) {
  QFileDialog dialog(parent);
  dialog.setDirectory(shell::DialogStartFolder(documentPath.parent_path()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  // filters and suffixes are parallel lists: suffixes[i] belongs to filters[i], so suffixes must
  // not be empty.
  dialog.setDefaultSuffix(suffixes.front());
  // The lambda captures by reference; it can only fire during exec below, while dialog, filters
  // and suffixes are all still in scope. A filter text not in the list gives index -1 and leaves
  // the current suffix.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const qsizetype index = filters.indexOf(filter);
    if (index >= 0) dialog.setDefaultSuffix(suffixes[index]);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // The choice is remembered before the overwrite checks, so it is kept even when the export is
  // refused afterwards.
  shell::RememberDialogChoice(dialog.selectedFiles().front());
  SaveChoice choice;
  choice.path = ToPath(dialog.selectedFiles().front());
  // For example, with filters {html, js}, picking the js filter gives indexOf 1, so fileType 2. A
  // filter not in the list gives -1 + 1 = 0, which the next line raises to 1 so that 0 keeps
  // meaning cancelled.
  choice.fileType = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.fileType < 1) choice.fileType = 1;
  return choice;
}

// Warns and returns true when output is a file the story reads (its document, a model, a texture,
// a sound): writing it would replace that file.
bool RefusedOverStoryFile(QWidget* parent, const std::filesystem::path& output,
                          const std::filesystem::path& documentPath,
                          const scene::DOrezErodoz3O& scene, const QString& heading) {
  // StoryFileAt yields the story file that output would overwrite, or an empty path when there is
  // none.
  const std::filesystem::path read = StoryFileAt(output, documentPath, scene);
  if (read.empty()) return false;
  QMessageBox::warning(parent, QStringLiteral("Varirer"),
                       heading + QStringLiteral("\n") + ToQPath(read) +
                           QStringLiteral("\nはお話が読み込むファイルです。"
                                          "別のファイルを選んでください。"));
  return true;
}

// Shared by both browser exports; kind is only passed on to CExportDialog.
void ExportWeb(QWidget* parent, const ExportStory& story, const std::filesystem::path& documentPath,
               const char* kind, const std::function<void()>& markModified) {
  const SaveChoice choice = AskSavePath(
      parent, documentPath,
      {QStringLiteral("HTML5ファイル(*.html)"), QStringLiteral("JavaScriptファイル(*.js)")},
      {QStringLiteral("html"), QStringLiteral("js")});
  if (choice.fileType == 0) return;
  // The page and its script are the files chosen by name: neither may be one the story reads.
  const QString refused = QStringLiteral("ブラウザ向けに書き出せませんでした。");
  // The page and the script path derived from it are checked in turn; the || stops at the first
  // refusal, so at most one warning appears.
  if (RefusedOverStoryFile(parent, choice.path, documentPath, story.scene, refused) ||
      RefusedOverStoryFile(parent, exporter::StoryScriptPath(choice.path), documentPath,
                           story.scene, refused)) {
    return;
  }
  exporter::WebExportJob job;
  job.chosenPath = choice.path;
  // fileType 2 is the second filter (js); 1, and anything else, means HTML5.
  job.fileType = choice.fileType == 2 ? exporter::WebFileType::JavaScript
                                      : exporter::WebFileType::Html5;
  job.documentPath = documentPath;
  job.programFolder = platform::ProgramFolder();
  // The dialog runs the job on what SnapshotForExport takes from the scene, the rows and the
  // sounds.
  CExportDialog dialog(parent, SnapshotForExport(job, story.scene, story.rows, story.sounds), kind);
  dialog.exec();
  // When the dialog gives no report, neither a success nor a failure message appears.
  if (const auto report = dialog.Report()) {
    // Success is judged by the failure text being empty, so a report that lists nothing counts as
    // a full export.
    if (ExportFailureMessage(*report).isEmpty()) {
      SayExported(parent, QStringLiteral("ブラウザ向けに書き出しました。"), choice.path);
    } else {
      ReportExportFailures(parent, *report);
    }
  }
  // Called after the dialog closes whatever the outcome, even with no report. The check is needed
  // because the callback defaults to empty.
  if (markModified) markModified();
}

// One list of the failure message: its heading, then a line per name, the rest counted.
void AppendList(QString& text, const QString& heading, const QStringList& names) {
  // An empty list adds nothing, not even the blank line that separates lists.
  if (names.isEmpty()) return;
  // Example: 13 names give 10 name lines followed by one line counting the remaining 3.
  constexpr qsizetype kShown = 10;
  // A blank line goes between lists only once an earlier list has written text.
  if (!text.isEmpty()) text += QStringLiteral("\n\n");
  text += heading;
  for (qsizetype i = 0; i < names.size() && i < kShown; ++i) text += QStringLiteral("\n") + names[i];
  if (names.size() > kShown) text += QStringLiteral("\nほか%1件").arg(names.size() - kShown);
}

QStringList Names(const std::vector<std::u16string>& names) {
  QStringList list;
  for (const auto& name : names) list << QString::fromStdU16String(name);
  return list;
}

}  // namespace

// Lists appear in a fixed order: unwritten files, refused images, missing images, failed sound
// conversions.
QString ExportFailureMessage(const exporter::WebExportReport& report) {
  QStringList unwritten;
  // Only the paths of unwritten files are shown; their reasons are dropped.
  for (const auto& [path, reason] : report.unwritten) {
    unwritten << ToQPath(path);
  }
  QString text;
  AppendList(text, QStringLiteral("次のファイルを書き込めませんでした。"), unwritten);
  AppendList(text,
             QStringLiteral("次の画像はモデルのフォルダーの外にあるか画像ファイルではないため、"
                            "書き出しませんでした。"),
             Names(report.refusedImages));
  AppendList(text, QStringLiteral("次の画像が見つかりませんでした。"), Names(report.missingImages));
  QStringList unconverted;
  for (const auto& [path, reason] : report.failedConversions) {
    // Failed conversions show only the file name, followed by the converter's reason in
    // parentheses.
    unconverted << ToQPath(path.filename()) + QStringLiteral(" (") +
                       QString::fromStdString(reason) + QStringLiteral(")");
  }
  AppendList(text, QStringLiteral("次の音声を変換できませんでした。"), unconverted);
  return text;
}

void ReportExportFailures(QWidget* parent, const exporter::WebExportReport& report) {
  const QString text = ExportFailureMessage(report);
  // Nothing failed, so no box is shown.
  if (text.isEmpty()) return;
  QMessageBox::warning(parent, QStringLiteral("Varirer"), text);
}

void ExportNivolux3D(QWidget* parent, const ExportStory& story,
                     const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified) {
  ExportWeb(parent, story, documentPath, "Nivolux3D", markModified);
}

void ExportKestrum3D(QWidget* parent, const ExportStory& story,
                     const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified) {
  ExportWeb(parent, story, documentPath, "Kestrum3D", markModified);
}

// With a single filter, fileType can only be 0 (cancelled) or 1.
void ExportJava(QWidget* parent, const ExportStory& story,
                const std::filesystem::path& documentPath) {
  const SaveChoice choice =
      AskSavePath(parent, documentPath, {QStringLiteral("Javaファイル(*.txt)")},
                  {QStringLiteral("txt")});
  if (choice.fileType == 0) return;
  if (RefusedOverStoryFile(parent, choice.path, documentPath, story.scene,
                           QStringLiteral("Javaファイルを書き出せませんでした。"))) {
    return;
  }
  // WriteJavaTimeline returns false when the file could not be written, and the user is then told
  // so.
  if (!exporter::WriteJavaTimeline(story.scene, story.rows, choice.path)) {
    // A file the user asked for that could not be written is said so, not passed over.
    QMessageBox::warning(parent, QStringLiteral("Varirer"),
                         QStringLiteral("%1を書き込めませんでした。")
                             .arg(ToQPath(choice.path)));
    return;
  }
  SayExported(parent, QStringLiteral("Javaファイルを書き出しました。"), choice.path);
}

}  // namespace editor
