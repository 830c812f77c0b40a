#pragma once
// The player's document without a window: which package the story on stage came from, and the
// save of that story. Only a story that was opened successfully is ever written: after a failed
// open the stage is empty, and saving it over the last good package would destroy that package.
#include <string>
#include <vector>

#include "player/PackageOpen.h"
#include "scene/CWavData.h"

namespace player {

class PackageDocument {
 public:
  // Loads a package through OpenPackage. On success the package's absolute path becomes the
  // document's; a failed open leaves the document without a story to save. A path without the
  // package extension loads nothing and changes nothing.
  OpenOutcome Open(const std::u16string& path, scene::DOrezErodoz3O& scene, scene::RowList& rows,
                   engine::audio::CAudio* audio, engine::CRenderer* renderer);

  // Writes the story on stage back to its package, replacing the file only once the new one is
  // complete. Returns false without writing when no story was opened successfully; throws what
  // the archive throws when writing fails.
  bool Save(scene::DOrezErodoz3O& scene, scene::RowList& rows,
            std::vector<scene::CWavData>* sounds) const;

  // The absolute path of the package on stage; empty when there is none.
  const std::u16string& Path() const { return path_; }

 private:
  std::u16string path_;
};

}  // namespace player
