#pragma once
// The player's document: which package is loaded, and the one open operation every load uses.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "player/PackageDocument.h"

class CPlayerView;

class CPlayerDoc : public QObject {
 public:
  CPlayerDoc(CPlayerView* view, QWidget* messageParent);

  // Loads a package through the open operation; a path without the package extension loads
  // nothing. Failures are shown in one message box each. Returns whether it succeeded.
  bool Open(const std::u16string& path);
  // Reloads the default package, Main.mrpak beside the program; always succeeds.
  bool NewDocument();
  // Writes the story back to its package, only when it was opened successfully.
  bool Save();

  // The absolute path of the package on stage; empty after a failed open.
  QString Path() const;
  // Called after a package was loaded and its (absolute) path became the document's.
  void SetOnPathChanged(std::function<void(const QString&)> changed) { pathChanged_ = std::move(changed); }

 private:
  CPlayerView* view_;
  QWidget* messageParent_;
  player::PackageDocument document_;
  std::function<void(const QString&)> pathChanged_;
};
