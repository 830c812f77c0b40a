#pragma once
// The file access Assimp gets while it reads a model: files inside the model's folder only, for
// reading, and only regular files. A glTF buffer, an OBJ material library or any other file a
// model names that lies outside its folder (an absolute name, a way out with "..", a symbolic
// link pointing elsewhere) is not opened, so that a model from elsewhere cannot read files of the
// user's it has no business with.
#include <assimp/DefaultIOSystem.h>

#include <filesystem>
#include <vector>

namespace importer {

// Whether file lies inside folder: both made absolute and lexically normal, then with symbolic
// links resolved as far as they exist. folder must be absolute.
bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

class FolderFiles : public Assimp::DefaultIOSystem {
 public:
  // opened, when given, receives the path of every file opened, in order.
  explicit FolderFiles(std::filesystem::path folder,
                       std::vector<std::filesystem::path>* opened = nullptr);

  bool Exists(const char* file) const override;
  Assimp::IOStream* Open(const char* file, const char* mode) override;

 private:
  bool Allowed(const char* file) const;

  std::filesystem::path folder_;
  std::vector<std::filesystem::path>* opened_;
};

}  // namespace importer
