#pragma once
// The files a story is read from, so that nothing written for the story (a package, a video) can
// take the place of one of them.
#include <filesystem>
#include <vector>

#include "scene/DOrezErodoz3O.h"

namespace editor {

// The files the story of the document at documentPath (empty for a story never saved) is read
// from: the document, its model files, the files each model names (textures, buffers, material
// libraries; found as the model reader finds them) and the WAV files of its sound folder. Files
// that are not there are listed as named.
std::vector<std::filesystem::path> StoryInputFiles(const std::filesystem::path& documentPath,
                                                   const scene::DOrezErodoz3O& scene);

// The file of inputs that writing output would replace: the same file under any name (links
// included). Empty when output is none of them, or is not there yet.
std::filesystem::path InputAt(const std::filesystem::path& output,
                              const std::vector<std::filesystem::path>& inputs);

// InputAt over the story's files (StoryInputFiles), which are looked for only when output is there
// at all: a new file can replace none of them.
std::filesystem::path StoryFileAt(const std::filesystem::path& output,
                                  const std::filesystem::path& documentPath,
                                  const scene::DOrezErodoz3O& scene);

}  // namespace editor
