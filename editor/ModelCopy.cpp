#include "editor/ModelCopy.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>

#include "import/ModelFormats.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A name of the models folder for a copy of source: its own name, unless a different file holds
// it; then title-2, title-3 and so on.
fs::path CopyName(const fs::path& source, const fs::path& folder, const std::string& bytes) {
  const std::string stem = source.stem().string();
  const std::string extension = source.extension().string();
  fs::path candidate = folder / source.filename();
  std::error_code ec;
  for (int n = 2; fs::exists(candidate, ec) && FileBytes(candidate) != bytes; ++n) {
    candidate = folder / (stem + "-" + std::to_string(n) + extension);
  }
  return candidate;
}

}  // namespace

fs::path KitFolder() {
  const fs::path program = platform::ProgramFolder();
  std::error_code ec;
  for (const fs::path& candidate :
       {program / "kit", program.parent_path().parent_path() / "share" / "varirer" / "kit"}) {
    if (fs::is_directory(candidate, ec)) return candidate;
  }
  return {};
}

bool IsInside(const fs::path& file, const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
  const fs::path d = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  auto fi = f.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
    if (di->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *di) return false;
  }
  return fi != f.end();
}

std::vector<std::string> ModelTextureNames(const fs::path& modelFile) {
  if (importer::IsSceneFileName(modelFile)) return importer::SceneFileCompanions(modelFile);
  std::vector<std::string> names;
  std::ifstream in(modelFile, std::ios::binary);
  if (!in) return names;
  static const std::regex kTexture(R"re(\b(?:tex|aplane|bump)\("([^"]*)"\))re");
  for (std::string line; std::getline(in, line);) {
    if (line.find('(') == std::string::npos) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), kTexture), end; it != end; ++it) {
      const std::string name = (*it)[1].str();
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
  }
  return names;
}

ModelCopied CopyModelInto(const fs::path& modelFile, const fs::path& documentFolder) {
  ModelCopied copied;
  std::error_code ec;
  const fs::path source = fs::absolute(modelFile, ec);
  if (ec || !fs::is_regular_file(source, ec)) {
    copied.error = {"no such file", modelFile};
    return copied;
  }
  const fs::path folder = documentFolder / "models";
  fs::create_directories(folder, ec);
  if (ec) {
    copied.error = {ec.message(), folder};
    return copied;
  }
  const std::string bytes = FileBytes(source);
  const fs::path target = CopyName(source, folder, bytes);
  if (!fs::exists(target, ec)) {
    fs::copy_file(source, target, ec);
    if (ec) {
      copied.error = {ec.message(), target};
      return copied;
    }
  }
  // Textures named relative to the model, found beside it or below it, go along.
  const fs::path from = source.parent_path();
  for (const std::string& name : ModelTextureNames(source)) {
    // Names are UTF-8 when their bytes are, else CP932, as the model reader takes them.
    const std::u16string wide =
        platform::IsValidUtf8(name) ? platform::FromUtf8(name) : platform::FromCp932(name);
    const fs::path relative = platform::NativePath(wide);
    if (relative.is_absolute() || !IsInside(from / relative, from)) continue;
    const fs::path texture = from / relative;
    const fs::path into = folder / relative;
    if (!fs::is_regular_file(texture, ec) || fs::exists(into, ec)) continue;
    fs::create_directories(into.parent_path(), ec);
    fs::copy_file(texture, into, ec);
    if (ec) {
      copied.error = {ec.message(), into};
      return copied;
    }
  }
  copied.model = target;
  return copied;
}

}  // namespace editor
