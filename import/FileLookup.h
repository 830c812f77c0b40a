#pragma once
// Finding the file a model or texture names. Names written on a system whose file names ignore
// letter case ("Tex.PNG" for tex.png) still find their file here, where case matters.
#include <filesystem>

namespace importer {

// The regular file at path. When no entry of that exact name exists, the one entry of the same
// folder whose name equals the file name without regard to ASCII letter case; when none or more
// than one does, path itself. Folders on the way are taken as written.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& path);

// Whether path is a regular file (after symbolic links): devices, pipes and folders are not read,
// so that a name from a file cannot make a reader wait or read without end.
bool IsRegularFile(const std::filesystem::path& path);

}  // namespace importer
