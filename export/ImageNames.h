#pragma once
// The names a browser package publishes a story's images under, in its "models" folder: one name
// for each distinct image. Images are told apart by the file they resolve to (the same lookup the
// copy makes: the material's texture folder, either separator, letter case ignored) or, for an
// image embedded in its model, by the model's folder and the image's name. Each keeps the last
// component of its name; a name another image already holds (letter case ignored, as on a file
// system that ignores it) gets "-2", "-3", … before its extension, in the order the materials
// come. So "hair/diffuse.png" and "body/diffuse.png" become "diffuse.png" and "diffuse-2.png",
// while two materials naming the same file share its one name.
#include <map>
#include <set>
#include <string>

#include "scene/DOrezErodoz3O.h"

namespace exporter {

class PublishedImages {
 public:
  // Names every texture and toon texture of the scene's materials.
  explicit PublishedImages(const scene::DOrezErodoz3O& scene);

  // The published file name of the image `name` of the material (its texture or toon texture);
  // the last component of the name for an image the scene's materials do not name. Looks up the
  // names worked out when the table was made: no file is looked at again.
  std::string NameOf(const scene::CMaterial& material, const std::u16string& name) const;

 private:
  void Add(const scene::CMaterial& material, const std::u16string& name);

  std::map<std::u16string, std::string> byName_;   // texture folder and name -> published name
  std::map<std::u16string, std::string> byImage_;  // image key -> published name
  std::set<std::string> taken_;                    // lower-cased published names
  // The number to try next for a lower-cased name already held, so that many images of one name
  // are numbered without trying every number before theirs again.
  std::map<std::string, int> next_;
};

}  // namespace exporter
