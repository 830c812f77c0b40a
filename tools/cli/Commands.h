#pragma once
// The sub-commands of varirer-cli. Each takes the arguments after its name, writes JSON (if any)
// to stdout and one-line errors to stderr, and returns the exit status.
#include <filesystem>
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunBuild(const Args& args);
int RunMqo(const Args& args);
int RunRender(const Args& args);
int RunPack(const Args& args);
int RunExportWeb(const Args& args);
int RunExportJava(const Args& args);
int RunVideo(const Args& args);

// Prints "varirer-cli: " and the message on stderr; returns 1.
int Fail(const std::string& message);

// Fail for an output that is a file the story reads (input: that file, when it is named otherwise):
// nothing is written over it.
int FailOverStoryFile(const std::filesystem::path& output, const std::filesystem::path& input);

}  // namespace cli
