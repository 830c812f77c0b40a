#pragma once
// The file in the folder models that holds a row's model script.
#include <optional>
#include <string>
#include <string_view>

namespace exporter {

// The file name (UTF-8, with ".js") of a row's model script, or none when the row name cannot
// name a file there: empty, "." or "..", holding a separator or a NUL, or longer than a file
// name may be. A row named after the camera script keeps that script: its file takes a "$"
// after the name.
std::optional<std::string> ModelScriptFileName(std::u16string_view rowName);

}  // namespace exporter
