/*
 * Builds the PublishedImages table once from a scene: each material's texture, then its toon
 * texture, goes through Add, which maps the material's folder and name to a published file name.
 * Add shares one name between names that resolve to the same image and numbers clashes, while
 * NameOf only reads the finished maps.
 */
#include "export/ImageNames.h"

#include <filesystem>
#include <system_error>

#include "import/FileLookup.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace exporter {
namespace fs = std::filesystem;
namespace {

// The last path component of an image name (after its last '\' or '/').
std::string LastComponent(const std::u16string& name) {
  const std::size_t cut = name.find_last_of(u"\\/");
  return platform::ToUtf8(cut == std::u16string::npos ? name : name.substr(cut + 1));
}

std::string Lower(std::string text) {
  for (char& c : text) {
    // Only ASCII letters are folded; other bytes, including UTF-8 sequences, stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What tells one image from another: the file the name resolves to, or the model's folder and
// the name for an image without a file of its own.
std::u16string ImageKey(const scene::CMaterial& material, const std::u16string& name) {
  std::error_code error;
  if (!name.empty() && !platform::IsAbsoluteStored(name)) {
    const fs::path textureFolder = material.m_textureFolder.empty()
                                       ? fs::path(".")
                                       : platform::NativePath(material.m_textureFolder);
    const fs::path folder = fs::canonical(textureFolder, error);
    if (!error) {
      const fs::path source = importer::FindFileIgnoringCase(folder / platform::NativePath(name));
      const fs::path real = fs::canonical(source, error);
      // The prefixes "file" and "named" keep a resolved path from ever equalling a folder-and-name
      // key.
      if (!error) return u"file\n" + platform::FromUtf8(real.string());
    }
  }
  return u"named\n" + material.m_textureFolder + u"\n" + name;
}

// A material's image as it names it: its texture folder and the name.
std::u16string NameKey(const scene::CMaterial& material, const std::u16string& name) {
  return material.m_textureFolder + u"\n" + name;
}

}  // namespace

PublishedImages::PublishedImages(const scene::DOrezErodoz3O& scene) {
  for (const scene::CMaterial& material : scene.m_materials) {
    if (!material.m_texture.empty()) Add(material, material.m_texture);
    if (!material.m_toonTexture.empty()) Add(material, material.m_toonTexture);
  }
}

void PublishedImages::Add(const scene::CMaterial& material, const std::u16string& name) {
  const std::u16string named = NameKey(material, name);
  // A folder and name seen before already has its published name, so repeats add nothing.
  if (byName_.count(named) != 0) return;
  const std::u16string key = ImageKey(material, name);
  if (const auto found = byImage_.find(key); found != byImage_.end()) {
    byName_.emplace(named, found->second);
    return;
  }
  const std::string base = LastComponent(name);
  const std::size_t dot = base.find_last_of('.');
  // A leading dot is not taken as an extension: ".png" keeps ".png" as its whole stem, so a clash
  // makes it ".png-2".
  const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string extension = stem.size() == base.size() ? std::string() : base.substr(dot);
  std::string published = base;
  if (taken_.count(Lower(published)) != 0) {
    // The counter for each lower-cased base starts at 2 and persists between calls. With three
    // images named diffuse.png, the second gets diffuse-2.png and the third starts at 3, giving
    // diffuse-3.png; numbers already held, such as a real diffuse-2.png, are skipped.
    int& n = next_.try_emplace(Lower(base), 2).first->second;
    do {
      published = stem + "-" + std::to_string(n++) + extension;
    } while (taken_.count(Lower(published)) != 0);
  }
  taken_.insert(Lower(published));
  byImage_.emplace(key, published);
  byName_.emplace(named, published);
}

std::string PublishedImages::NameOf(const scene::CMaterial& material,
                                    const std::u16string& name) const {
  const auto found = byName_.find(NameKey(material, name));
  return found != byName_.end() ? found->second : LastComponent(name);
}

}  // namespace exporter
