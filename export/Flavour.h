#pragma once
// The two flavours of the browser package and the files each takes from the program folder.
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace exporter {

enum class Flavour { Nivolux3D, Kestrum3D };

// The flavour of an exact name ("Nivolux3D" or "Kestrum3D"); none for any other text.
std::optional<Flavour> FlavourNamed(std::string_view name);
std::string_view FlavourName(Flavour flavour);

// The library folder under the program folder: DoNotTouch/WebPlayer or DoNotTouch/Kestrum3D.
std::filesystem::path LibraryFolder(const std::filesystem::path& programFolder, Flavour flavour);

// The twelve files of the folder lib, in copy order.
std::array<std::string_view, 12> LibraryFiles(Flavour flavour);

// Writes the page of the flavour to path; baseName names the story script (baseName.js) and,
// for Kestrum3D, the canvases. False when the file cannot be created.
bool WriteHtmlPage(Flavour flavour, const std::filesystem::path& path, std::string_view baseName);

}  // namespace exporter
