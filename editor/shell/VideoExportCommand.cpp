/*
 * Runs the video export as a fixed chain: settings dialog, save dialog, a check that the output is
 * not a file the story reads, the ffmpeg lookup, a package written into a fresh temporary folder,
 * the progress window, then a closing message. Each step that is cancelled or fails warns where
 * needed and returns before the next, so nothing is rendered without a chosen file, a found ffmpeg
 * and a written package. The temporary folder is removed both when the package cannot be written
 * and after the progress window closes.
 */
#include "editor/shell/VideoExportCommand.h"

#include <stdlib.h>

#include <QFileDialog>
#include <QMessageBox>

#include "editor/StoryFiles.h"
#include "editor/shell/CVideoDialog.h"
#include "editor/shell/CVideoProgress.h"
#include "editor/shell/DialogStart.h"
#include "editor/shell/ExportDone.h"
#include "platform/Paths.h"
#include "video/FfmpegEncoder.h"
#include "shell/QtPaths.h"

namespace editor {

namespace {

void Warn(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QStringLiteral("Varirer"), text);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void ExportVideo(QWidget* parent, const std::filesystem::path& documentPath,
                 const scene::DOrezErodoz3O& scene,
                 const std::function<std::string(const std::filesystem::path&)>& writePackage) {
  CVideoDialog settingsDialog(parent);
  if (settingsDialog.exec() != QDialog::Accepted) return;
  video::VideoRequest request;
  request.settings = settingsDialog.Settings();
  // The container chosen in the settings sets both the name filter and the default suffix, so a
  // name typed without an extension gets ".webm" or ".mp4".
  const bool webm = request.settings.container == video::Container::WebM;

  QFileDialog save(parent);
  save.setWindowTitle(QStringLiteral("動画の保存先"));
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setFileMode(QFileDialog::AnyFile);
  save.setNameFilter(webm ? QStringLiteral("WebM動画(*.webm)") : QStringLiteral("MP4動画(*.mp4)"));
  save.setDefaultSuffix(webm ? QStringLiteral("webm") : QStringLiteral("mp4"));
  save.setDirectory(shell::DialogStartFolder(documentPath.parent_path()));
  // A rejected dialog and an empty selection both end the command; only the first selected file is
  // used.
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
  shell::RememberDialogChoice(save.selectedFiles().front());
  request.output = ToPath(save.selectedFiles().front());
  // A non-empty result names the file the output would overwrite; it is shown and the command
  // stops before ffmpeg is looked for or anything is written.
  if (const std::filesystem::path read = StoryFileAt(request.output, documentPath, scene);
      !read.empty()) {
    Warn(parent, QStringLiteral("動画を書き出せませんでした。\n") +
                     ToQPath(read) +
                     QStringLiteral("\nはお話が読み込むファイルです。別のファイルを選んでください。"));
    return;
  }

  request.ffmpeg = video::FindFfmpeg(platform::ProgramFolder());
  if (request.ffmpeg.empty()) {
    Warn(parent, QStringLiteral("ffmpeg が見つからないため、動画を書き出せません。"));
    return;
  }
  // Package links are followed as the player beside the story would follow them.
  request.linkFolder = documentPath.empty() ? platform::ProgramFolder() : documentPath.parent_path();

  // The story as it stands, unsaved changes included, in a folder that is removed afterwards.
  std::error_code ec;
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable string
  // passed through data().
  std::string pattern =
      (std::filesystem::temp_directory_path(ec) / "varirer-video-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    Warn(parent, QStringLiteral("動画を書き出せませんでした。\n一時フォルダーを作れません。"));
    return;
  }
  // After a successful mkdtemp the pattern holds the name of the folder it created.
  const std::filesystem::path folder = pattern;
  request.package = folder / "story.mrpak";
  if (const std::string error = writePackage(request.package); !error.empty()) {
    std::filesystem::remove_all(folder, ec);
    Warn(parent, QStringLiteral("動画を書き出せませんでした。\n") + Q(error));
    return;
  }
  // exec blocks until the progress window closes, so the folder is removed only after rendering
  // has ended, whatever its outcome.
  CVideoProgress progress(parent, request);
  progress.exec();
  std::filesystem::remove_all(folder, ec);
  const video::VideoOutcome& outcome = progress.Outcome();
  // A cancelled render gets no message; only a failure that was not a cancel is reported with its
  // error.
  if (outcome.written) {
    SayExported(parent, QStringLiteral("動画を書き出しました。"), request.output);
  } else if (!outcome.cancelled) {
    Warn(parent, QStringLiteral("動画を書き出せませんでした。\n") + Q(outcome.error));
  }
}

}  // namespace editor
