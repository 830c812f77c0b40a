/*
 * Tracks the package on stage for saving: Open hands loading to OpenPackage and sets or clears
 * path_ by its outcome, and Save writes only to a path that a successful Open left.
 */
#include "player/PackageDocument.h"

#include <filesystem>
#include <system_error>

#include "platform/Encoding.h"
#include "scene/Document.h"

namespace player {

OpenOutcome PackageDocument::Open(const std::u16string& path, scene::DOrezErodoz3O& scene,
                                  scene::RowList& rows, engine::audio::CAudio* audio,
                                  engine::CRenderer* renderer) {
  const OpenOutcome outcome = OpenPackage(path, scene, rows, audio, renderer);
  // An extension-less path yields neither failure nor loaded, so neither branch runs and the
  // previous path stays.
  if (outcome.failure != OpenFailure::None) {
    path_.clear();
  } else if (outcome.loaded) {
    // Absolute, so that the path stays right whatever the current folder is later.
    std::error_code ec;
    const std::filesystem::path file(platform::ToUtf8(path));
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    // If absolute() fails, the path is kept as given, unnormalized.
    path_ = platform::FromUtf8((ec ? file : absolute.lexically_normal()).string());
  }
  return outcome;
}

bool PackageDocument::Save(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                           std::vector<scene::CWavData>* sounds) const {
  if (path_.empty()) return false;
  scene::SaveDocumentFile(std::filesystem::path(platform::ToUtf8(path_)), scene, rows, sounds);
  return true;
}

}  // namespace player
