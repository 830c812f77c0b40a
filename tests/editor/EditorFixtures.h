#pragma once
// Small scenes for the editor suites: rows of key cells told apart by their position x, a scratch
// folder, a file's bytes, and a cell summary that reads well in a failed expectation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editortest {

namespace fs = std::filesystem;

// A scene of `rowCount` rows ("R0", "R1", ...) with an empty model each; row r holds `frames` key
// cells whose position x is 100 * r + frame. Frame 0 and row 0 are current.
void FillRows(scene::DOrezErodoz3O& scene, scene::RowList& rows, int rowCount, int frames);

// The row's cells as text: "x" for a key at position x, "-" for an empty cell, e.g. "0 1 - 3".
std::string Cells(const scene::CTimeLine& row);

// A folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A file's bytes; empty when it cannot be read.
std::string Bytes(const fs::path& file);

// Writes a one-quad MQO model file.
void WriteQuadModel(const fs::path& path);

}  // namespace editortest
