#pragma once
// Small scenes for the exporter suites, and reading back what a writer wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/CAudio.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporttest {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    m_path = fs::temp_directory_path() /
             ("export-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
    fs::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

 private:
  static int& Counter() {
    static int n = 0;
    return n;
  }
  fs::path m_path;
};

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of a generated file without its byte-order mark, CR LF turned into '\n'. Fails the
// test when the mark is missing or a line feed stands without its carriage return.
inline std::string ReadScript(const fs::path& path) {
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
  std::string text;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    EXPECT_FALSE(bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) << "lone LF at " << i;
    text += bytes[i];
  }
  return text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::size_t CountPrefix(const std::string& text, const std::string& prefix) {
  std::size_t n = 0;
  for (const std::string& line : Lines(text)) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// A scene with the camera row and model and nothing else; rows named as given follow with one
// model each.
struct Story {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::vector<scene::CWavData> sounds{engine::audio::MakeStopEntry()};

  Story() { AddRow(u"Camera"); }

  scene::CModel& AddRow(const std::u16string& name) {
    scene::CTimeLine row;
    row.m_name = name;
    row.MakeKey(0);
    rows.push_back(row);
    scene.m_models.emplace_back();
    scene.m_models.back().m_name = name;
    return scene.m_models.back();
  }

  void SetSounds(std::initializer_list<std::u16string> names) {
    sounds.clear();
    for (const auto& name : names) {
      scene::CWavData sound;
      sound.m_name = name;
      sounds.push_back(sound);
    }
    sounds.push_back(engine::audio::MakeStopEntry());
  }
};

// A model of quads with flat normals, no UVs: a unit cube has 8 vertices and 6 faces.
inline void MakeCube(scene::CModel& model, std::int32_t material) {
  model.m_vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                           {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  const scene::Float3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                    {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    scene::CFace face;
    face.m_material = material;
    face.m_indices.assign(faces[f], faces[f] + 4);
    face.m_normal = normals[f];
    face.m_corners.resize(4);
    for (auto& corner : face.m_corners) corner.normal = normals[f];
    model.m_faces.push_back(face);
  }
}

}  // namespace exporttest
