#pragma once
// The editor's "動画書き出し" command: asks for the size, frame rate and format, then for the
// file; writes the story as it stands into a package in a temporary folder and renders that
// package to the video behind the progress window. A file the story reads (the document, a model,
// texture or sound) is never chosen as the video: the window says so and writes nothing.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "scene/DOrezErodoz3O.h"

namespace editor {

// writePackage writes the current story as a package at the path it is given and returns why it
// could not, or an empty string.
void ExportVideo(QWidget* parent, const std::filesystem::path& documentPath,
                 const scene::DOrezErodoz3O& scene,
                 const std::function<std::string(const std::filesystem::path&)>& writePackage);

}  // namespace editor
