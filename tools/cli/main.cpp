// varirer-cli: the command-line face of the suite's code.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "import/ModelFormats.h"
#include "tools/cli/Commands.h"

namespace cli {

// Prints the message to standard error after the program's name and returns exit status 1, so a
// handler can end with return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "varirer-cli: %s\n", message.c_str());
  return 1;
}

// Refuses an output that is also a story input. The input is added in brackets only when its
// normalised path differs from the output's, so "x/../a.png" against "a.png" adds nothing, while
// "b.png" adds " (b.png)".
int FailOverStoryFile(const std::filesystem::path& output, const std::filesystem::path& input) {
  std::string message = output.string() + ": the story reads this file";
  if (input.lexically_normal() != output.lexically_normal()) message += " (" + input.string() + ")";
  return Fail(message + "; choose another output");
}

namespace {

// One dispatch entry: the word matched against the first argument, its handler, and the line Usage
// prints.
struct Command {
  const char* name;
  int (*run)(const Args&);
  const char* usage;
};

// Usage prints entries in this order, and main takes the first whose name matches. "model" and
// "mqo" share RunMqo.
constexpr Command kCommands[] = {
    {"info", RunInfo, "info FILE                      print a document or package as JSON"},
    {"build", RunBuild, "build STORY.json -o DOC.varirer  write a document from JSON"},
    {"model", RunMqo, "model FILE [--full]            read a model file (%FORMATS%) and print it as JSON"},
    {"mqo", RunMqo, "mqo FILE [--full]              the same as model"},
    {"render", RunRender, "render FILE -o OUT.png [--frame N] [--size WxH] [--as editor|player] [--mode 1..6]"},
    {"pack", RunPack, "pack DOC.varirer -o OUT.mrpak     write the package the editor's run command writes"},
    {"export-web", RunExportWeb, "export-web DOC.varirer -o OUT.html|OUT.js [--flavour Nivolux3D|Kestrum3D]  write the browser package"},
    {"video", RunVideo, "video STORY.varirer|STORY.mrpak -o OUT.mp4|OUT.webm [--size WxH] [--fps N] [--mode 1..6] [--clicks auto|SCRIPT.json] [--seconds N]"},
    {"export-java", RunExportJava, "export-java DOC.varirer -o OUT.txt  write the timeline as Java array text"},
};

// Prints every usage line and returns 2, the exit status for a call that names no known command.
int Usage() {
  std::fprintf(stderr, "usage: varirer-cli COMMAND ...\n");
  // The model formats come from the table the import reads.
  constexpr std::string_view kFormats = "%FORMATS%";
  for (const auto& c : kCommands) {
    std::string usage = c.usage;
    // Only the first %FORMATS% in a line is replaced, with the importer's extension list.
    if (const std::size_t at = usage.find(kFormats); at != std::string::npos) {
      usage.replace(at, kFormats.size(), importer::ModelExtensionList(".", " "));
    }
    std::fprintf(stderr, "  varirer-cli %s\n", usage.c_str());
  }
  return 2;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  if (argc < 2) return cli::Usage();
  for (const auto& command : cli::kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) {
      // The handler sees only the arguments after the command word, and its result becomes the
      // exit status.
      return command.run(cli::Args(argv + 2, argv + argc));
    }
  }
  // An unknown command word prints the usage too.
  return cli::Usage();
}
