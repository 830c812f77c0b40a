#pragma once
// Models that travel with their story: the starter kit's folder, and a model file copied with its
// textures into the "models" folder beside the story, so that the story still plays when it is
// moved or shared.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/DocumentCommands.h"

namespace editor {

// The question before a model from outside the story's folder is imported.
inline constexpr std::u16string_view kCopyModelQuestion =
    u"このモデルをお話のフォルダー（models）にコピーしてから読み込みますか?\n"
    u"コピーすれば、お話を移したり渡したりしても、モデルが一緒に届きます。";
// A story never saved has no folder to copy models into: asked before a kit model is imported.
inline constexpr std::u16string_view kSaveBeforeKitQuestion =
    u"キットのモデルをお話のフォルダーにコピーするため、先にお話を保存してください。保存しますか?";

// Message box prefix when a model could not be copied into the story's folder (the file and the
// reason follow).
inline constexpr std::u16string_view kCopyModelFailedText = u"モデルをコピーできませんでした";

// The starter kit beside the program (the build tree, or an installed program folder), else the
// one in the installed share folder; empty when neither is there.
std::filesystem::path KitFolder();

// True when file lies inside folder (both made absolute; by whole folder names).
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder);

// The texture file names a model file's materials name (tex, aplane and bump), in the order met,
// each once; for a scene file (glTF, OBJ, ...) every file it needs beside it (buffers, material
// libraries, textures). Empty when the file cannot be read.
std::vector<std::string> ModelTextureNames(const std::filesystem::path& modelFile);

struct ModelCopied {
  FileError error;              // why the model could not be copied (nothing was imported)
  std::filesystem::path model;  // the copy to import
};

// Copies modelFile into documentFolder/models (made when missing) with the files it names that lie
// beside it or below it (relative names, kept relative; a name that climbs out and back is left
// out). The model and those files travel as one set: it goes into the models folder itself when
// each file of it is either missing there or already there with the same bytes (a set already
// there is used as it is); otherwise the whole set goes into a folder of its own, models/title-2,
// title-3 and so on, the first where it meets no other file. No file already there is replaced.
ModelCopied CopyModelInto(const std::filesystem::path& modelFile,
                          const std::filesystem::path& documentFolder);

}  // namespace editor
