#include "shell/HelpPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace {

void SayNotOpened(QWidget* parent, const QString& page) {
  QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                       QStringLiteral("ヘルプを表示するブラウザーを起動できませんでした。\n"
                                      "次のファイルをブラウザーで開いてください。\n") +
                           page);
}

}  // namespace

void OpenHelpPage(QWidget* parent, const QString& page) {
  if (!QFileInfo::exists(page)) {
    QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                         QStringLiteral("ヘルプのファイルが見つかりません。\n") + page);
    return;
  }
  const QUrl url = QUrl::fromLocalFile(page);
  // xdg-open answers whether a browser took the page (Qt's own call only knows that the opener
  // started); it may keep running while the browser does, so the answer comes when it ends.
  auto* opener = new QProcess(parent);
  QPointer<QWidget> owner(parent);
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, owner, page](int code, QProcess::ExitStatus status) {
                     opener->deleteLater();
                     if (status != QProcess::NormalExit || code != 0) SayNotOpened(owner, page);
                   });
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, owner, page, url](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     opener->deleteLater();
                     // Without xdg-open, Qt may still know a browser ($BROWSER, the desktop's).
                     if (!QDesktopServices::openUrl(url)) SayNotOpened(owner, page);
                   });
  opener->start(QStringLiteral("xdg-open"), {url.toString()});
}
