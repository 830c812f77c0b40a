/*
 * Implements the info sub-command. It loads one file into the process-wide scene and rows,
 * choosing the file kind from the path, and prints the story, its rows and sounds as indented
 * JSON. Archive, system and allocation errors each end in a one-line Fail that names the file.
 */
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "scene/Document.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"
#include "tools/cli/StoryJson.h"

namespace cli {

int RunInfo(const Args& args) {
  if (args.size() != 1) return Fail("usage: varirer-cli info FILE");
  const std::filesystem::path path = args[0];
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  std::vector<scene::CWavData> sounds;
  // The scene and rows are shared by the whole process, so they are emptied before the load.
  scene.ResetScene();
  rows.clear();
  scene.m_fileKind = scene::FileKindForPath(path);
  try {
    scene::LoadDocumentFile(path, scene, rows, &sounds);
  } catch (const scene::ArchiveError& e) {
    return Fail(path.string() + ": " + e.what());
  } catch (const std::system_error& e) {
    return Fail(path.string() + ": " + e.code().message());
  } catch (const std::bad_alloc&) {
    return Fail(path.string() + ": out of memory");
  }
  std::cout << StoryToJson(scene, rows, sounds).dump(2) << '\n';
  return 0;
}

}  // namespace cli
