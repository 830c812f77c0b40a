/*
 * Joins the window-free PackageDocument to the Qt shell: Open makes the view's context current,
 * loads with the sound bank and renderer, shows any failure in a warning box and on success tells
 * the path callback and the view; Save turns thrown errors into a warning. SetView must precede
 * Open.
 */
#include "player/shell/CPlayerDoc.h"

#include <QApplication>
#include <QMessageBox>

#include "engine/audio/CAudio.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "player/PackageOpen.h"
#include "player/shell/CPlayerView.h"
#include "shell/QtText.h"

CPlayerDoc::CPlayerDoc(QWidget* messageParent, scene::DOrezErodoz3O& scene, scene::RowList& rows)
    : messageParent_(messageParent), scene_(scene), rows_(rows) {
  scene_.m_fileKind = u"mrpak";
}

CPlayerDoc::~CPlayerDoc() = default;

void CPlayerDoc::OpenSoundBank() { bank_ = std::make_unique<engine::audio::CAudio>(); }

bool CPlayerDoc::Open(const std::u16string& path) {
  view_->makeCurrent();
  const player::OpenOutcome outcome =
      document_.Open(path, scene_, rows_, bank_.get(), view_->Renderer());
  if (outcome.failure != player::OpenFailure::None) {
    QMessageBox::warning(messageParent_, QApplication::applicationDisplayName(),
                         ToQString(player::OpenFailureText(outcome.failure, path)));
    view_->update();
    return false;
  }
  // An extension-less path succeeds without loading, so the view is reset but the title and recent
  // files stay.
  if (outcome.loaded && pathChanged_) pathChanged_(Path());
  view_->OnUpdate(1);
  return true;
}

QString CPlayerDoc::Path() const { return ToQString(document_.Path()); }

bool CPlayerDoc::NewDocument() {
  Open(platform::FromUtf8((platform::ProgramFolder() / "Main.mrpak").string()));
  return true;
}

bool CPlayerDoc::Save() {
  // Without a sound bank the package is saved with no sounds.
  std::vector<scene::CWavData> none;
  try {
    return document_.Save(scene_, rows_, bank_ ? &bank_->m_sounds : &none);
  } catch (const std::exception& e) {
    QMessageBox::warning(messageParent_, QApplication::applicationDisplayName(),
                         QString::fromUtf8(e.what()));
    return false;
  }
}
