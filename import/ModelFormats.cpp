/*
 * The format table is one constexpr array, and every question is answered by a linear scan of it.
 * Lookups compare the lower-cased extension exactly, and the extension lists and the dialog filter
 * walk the table in row order.
 */
#include "import/ModelFormats.h"

#include <array>

#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace importer {

namespace {

constexpr std::array<ModelFormat, 9> kFormats{{
    {"mqo", u"Metasequoiaファイル", ModelReader::InProcess},
    {"mrba", u"VururBoneAnimationファイル", ModelReader::InProcess},
    {"gltf", u"glTFファイル", ModelReader::ReaderProcess},
    {"glb", u"glTFファイル", ModelReader::ReaderProcess},
    {"vrm", u"VRMファイル", ModelReader::ReaderProcess},
    {"fbx", u"FBXファイル", ModelReader::ReaderProcess},
    {"obj", u"OBJファイル", ModelReader::ReaderProcess},
    {"dae", u"Colladaファイル", ModelReader::ReaderProcess},
    {"pmx", u"PMXファイル", ModelReader::ReaderProcess},
}};

constexpr std::u16string_view kAllFormatsName = u"対応している全ての形式";

}  // namespace

std::span<const ModelFormat> ModelFormats() { return kFormats; }

const ModelFormat* FindModelFormat(const std::filesystem::path& file) {
  // The extension is lower-cased before the comparison, so a file ending in .GLB matches the glb
  // row; a name that matches no row gives null.
  const std::string extension = platform::ExtensionLower(file);
  for (const auto& format : kFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

bool IsMqoFileName(const std::filesystem::path& file) {
  const ModelFormat* format = FindModelFormat(file);
  return format != nullptr && format->reader == ModelReader::InProcess;
}

bool IsSceneFileName(const std::filesystem::path& file) {
  const ModelFormat* format = FindModelFormat(file);
  return format != nullptr && format->reader == ModelReader::ReaderProcess;
}

bool IsModelFileName(const std::filesystem::path& file) { return FindModelFormat(file) != nullptr; }

std::string ModelExtensionList(std::string_view prefix, std::string_view separator) {
  std::string list;
  for (const auto& format : kFormats) {
    if (!list.empty()) list += separator;
    list += prefix;
    list += format.extension;
  }
  return list;
}

std::u16string ModelFileFilter() {
  std::u16string filter(kAllFormatsName);
  filter += u"(" + platform::FromUtf8(ModelExtensionList("*.", " ")) + u")";
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    bool seen = false;
    // A name already seen in an earlier row was emitted with all its patterns then, so its later
    // rows are skipped; this makes the loop quadratic over the nine rows.
    for (std::size_t k = 0; k < i; ++k) seen = seen || kFormats[k].name == kFormats[i].name;
    if (seen) continue;
    std::u16string patterns;
    // Patterns are gathered from this row onward, so gltf and glb yield "*.gltf *.glb" under one
    // glTF entry.
    for (std::size_t k = i; k < kFormats.size(); ++k) {
      if (kFormats[k].name != kFormats[i].name) continue;
      if (!patterns.empty()) patterns += u" ";
      patterns += u"*." + platform::FromUtf8(kFormats[k].extension);
    }
    filter += u";;";
    filter += kFormats[i].name;
    // Each group is appended as ";;" then name(patterns), after the all-formats entry built first.
    filter += u"(" + patterns + u")";
  }
  return filter;
}

}  // namespace importer
