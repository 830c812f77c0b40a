/*
 * Confines Assimp's file access to one folder. Open and Exists both go through Allowed, which
 * requires the resolved file path to lie below the folder and to be a regular file.
 */
#include "import/FolderFiles.h"

#include <cstring>
#include <system_error>

#include "import/FileLookup.h"

namespace importer {

namespace {

std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code ec;
  // lexically_normal removes ".." steps first, and a relative path is taken from the current
  // directory. weakly_canonical then resolves links along the part that exists; if it fails, the
  // lexical form is kept.
  std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) return {};
  std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute : real;
}

}  // namespace

bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path f = Resolved(file);
  const std::filesystem::path d = Resolved(folder);
  if (f.empty() || d.empty()) return false;
  // Whole folder names: /models2/a.png is not inside /models.
  auto fi = f.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
    if (di->empty()) continue;  // the trailing separator of a folder name
    if (fi == f.end() || *fi != *di) return false;
  }
  // The file needs at least one component past the folder: /models/a.png is inside /models, but
  // /models itself is not.
  return fi != f.end();
}

FolderFiles::FolderFiles(std::filesystem::path folder,
                         std::vector<std::filesystem::path>* opened)
    : folder_(std::move(folder)), opened_(opened) {}

bool FolderFiles::Allowed(const char* file) const {
  if (file == nullptr || *file == '\0') return false;
  const std::filesystem::path path(file);
  return IsInsideFolder(path, folder_) && IsRegularFile(path);
}

// A refused file reports as absent, the same as a missing one.
bool FolderFiles::Exists(const char* file) const { return Allowed(file); }

Assimp::IOStream* FolderFiles::Open(const char* file, const char* mode) {
  // Reading only: no file is ever written while a model is read.
  if (mode == nullptr || std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
      std::strchr(mode, '+') != nullptr) {
    return nullptr;
  }
  if (!Allowed(file)) return nullptr;
  Assimp::IOStream* stream = Assimp::DefaultIOSystem::Open(file, mode);
  // Recorded only when the open succeeded.
  if (stream != nullptr && opened_ != nullptr) opened_->push_back(file);
  return stream;
}

}  // namespace importer
