#include "editor/ModelCopy.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <system_error>

#include "import/ModelFormats.h"
#include "import/ReaderProcess.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

// How a file of the models folder stands towards the file that would be copied there.
enum class Place { kFree, kSame, kTaken };

Place PlaceFor(const fs::path& into, const fs::path& source) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(into, ec);
  if (status.type() == fs::file_type::not_found) return Place::kFree;
  if (ec || !fs::is_regular_file(status) || !fs::is_regular_file(source, ec)) return Place::kTaken;
  if (fs::file_size(into, ec) != fs::file_size(source, ec) || ec) return Place::kTaken;
  std::ifstream a(into, std::ios::binary);
  std::ifstream b(source, std::ios::binary);
  if (!a || !b) return Place::kTaken;
  std::vector<char> x(1 << 16);
  std::vector<char> y(x.size());
  while (a && b) {
    a.read(x.data(), static_cast<std::streamsize>(x.size()));
    b.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin())) {
      return Place::kTaken;
    }
  }
  return a.eof() && b.eof() ? Place::kSame : Place::kTaken;
}

// One file of a model's set: where it is, and its name relative to the model's folder, which the
// copy keeps so that the copied model finds it again.
struct SetFile {
  fs::path source;
  fs::path relative;
};

// The model file followed by the files it names that lie beside it or below it. A name that climbs
// out of the folder it is copied into, even when it comes back into the model's folder, is left
// out: its copy would land outside the models folder.
std::vector<SetFile> ModelSet(const fs::path& source) {
  std::vector<SetFile> set{{source, source.filename()}};
  // The files a model names lie beside the model file itself, also when the chosen file is a
  // link to it; the copy keeps the chosen name, which says the format.
  std::error_code ec;
  fs::path real = fs::canonical(source, ec);
  if (ec) real = source;
  const fs::path from = real.parent_path();
  for (const std::string& name : ModelTextureNames(source)) {
    // Names are UTF-8 when their bytes are, else CP932, as the model reader takes them.
    const std::u16string wide =
        platform::IsValidUtf8(name) ? platform::FromUtf8(name) : platform::FromCp932(name);
    const fs::path relative = platform::NativePath(wide);
    if (relative.is_absolute() || !IsInside(from / relative, from)) continue;
    const fs::path kept = relative.lexically_normal();
    if (kept.empty() || *kept.begin() == ".." || kept == ".") continue;
    if (!fs::is_regular_file(from / relative, ec)) continue;
    set.push_back({from / relative, kept});
  }
  return set;
}

// The folder for a model's set: the models folder itself, or else models/title-2, title-3 and so
// on; the first where no file of the set would meet a different file. Every file of the set then
// either is already there with the same bytes or has a free name.
fs::path SetFolder(const std::vector<SetFile>& set, const fs::path& models) {
  const std::string stem = set.front().relative.stem().string();
  fs::path candidate = models;
  std::error_code ec;
  for (int n = 2;; ++n) {
    const bool fits = (candidate == models || !fs::exists(candidate, ec) ||
                       fs::is_directory(candidate, ec)) &&
                      std::all_of(set.begin(), set.end(), [&](const SetFile& file) {
      return PlaceFor(candidate / file.relative, file.source) != Place::kTaken;
    });
    if (fits) return candidate;
    candidate = models / (stem + "-" + std::to_string(n));
  }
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
  // A scene file's companions are found by the reader process: Assimp never runs in the editor.
  if (importer::IsSceneFileName(modelFile)) return importer::ReadSceneCompanions(modelFile);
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
  const std::vector<SetFile> set = ModelSet(source);
  const fs::path into = SetFolder(set, folder);
  for (const SetFile& file : set) {
    const fs::path target = into / file.relative;
    if (PlaceFor(target, file.source) == Place::kSame) continue;
    fs::create_directories(target.parent_path(), ec);
    if (!ec) fs::copy_file(file.source, target, ec);
    if (ec) {
      copied.error = {ec.message(), target};
      return copied;
    }
  }
  copied.model = into / set.front().relative;
  return copied;
}

}  // namespace editor
