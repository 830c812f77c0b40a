#pragma once
// The player's document: the story's scene and rows (given by the program) and its sound bank,
// which package is loaded, and the one open operation every load uses. The view draws and plays
// the story it holds.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "player/PackageDocument.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

class CPlayerView;
class QWidget;

namespace engine::audio {
class CAudio;
}

class CPlayerDoc : public QObject {
 public:
  CPlayerDoc(QWidget* messageParent, scene::DOrezErodoz3O& scene, scene::RowList& rows);
  // The sound bank and its output close with the document.
  ~CPlayerDoc() override;

  void SetView(CPlayerView* view) { view_ = view; }

  scene::DOrezErodoz3O& Scene() { return scene_; }
  scene::RowList& Rows() { return rows_; }
  // The sound bank; empty until OpenSoundBank.
  const std::unique_ptr<engine::audio::CAudio>& SoundBank() const { return bank_; }
  // Opens the sound bank on the default output (once the view can draw; packages fill it).
  void OpenSoundBank();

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
  CPlayerView* view_ = nullptr;
  QWidget* messageParent_;
  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  std::unique_ptr<engine::audio::CAudio> bank_;
  player::PackageDocument document_;
  std::function<void(const QString&)> pathChanged_;
};
