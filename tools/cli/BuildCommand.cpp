/*
 * Implements the build sub-command. It reads a story JSON file, checks that it is an object whose
 * optional "kind" is "varirer", rebuilds the process-wide scene and rows from it, and saves them
 * as a document. JSON errors are reported against the input file and system errors against the
 * output file, each through Fail with status 1.
 */
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "scene/Document.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"
#include "tools/cli/StoryJson.h"

namespace cli {

int RunBuild(const Args& args) {
  // Exactly three arguments are accepted, in this order; any other shape gets the usage line.
  if (args.size() != 3 || args[1] != "-o") return Fail("usage: varirer-cli build STORY.json -o DOC.varirer");
  const std::filesystem::path input = args[0];
  const std::filesystem::path output = args[2];

  std::ifstream in(input, std::ios::binary);
  if (!in) return Fail(input.string() + ": cannot open");
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(in);
    if (!json.is_object()) return Fail(input.string() + ": the story must be a JSON object");
    if (auto kind = json.find("kind"); kind != json.end() && *kind != "varirer") {
      return Fail(input.string() + ": build writes documents (kind \"varirer\") only");
    }
    auto& scene = scene::TheScene();
    auto& rows = scene::TheRows();
    // The scene and rows are shared by the whole process, so they are emptied before the story
    // fills them.
    scene.ResetScene();
    rows.clear();
    scene.m_fileKind = u"varirer";
    StoryFromJson(json, scene, rows);
    scene::SaveDocumentFile(output, scene, rows, nullptr);
  } catch (const nlohmann::json::exception& e) {
    return Fail(input.string() + ": " + e.what());
  } catch (const std::system_error& e) {
    return Fail(output.string() + ": " + e.code().message());
  }
  return 0;
}

}  // namespace cli
