// varirer-cli pack DOC.varirer -o OUT.mrpak
//
// Opens a document as the editor does (model files read again relative to the document, textures
// decoded, the sound folder loaded) and writes the package the editor's run command writes: the
// story with its models, materials with their pixels, and sounds. Nothing is written when any
// model file cannot be read, nor over the document or a file its story reads.
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "editor/DocumentOpen.h"
#include "editor/StoryFiles.h"
#include "engine/audio/CAudio.h"
#include "gpu/headless/HeadlessDevice.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"

namespace cli {

int RunPack(const Args& args) {
  if (args.size() != 3 || args[1] != "-o") {
    return Fail("usage: varirer-cli pack DOC.varirer -o OUT.mrpak");
  }
  const std::filesystem::path input = args[0];
  const std::filesystem::path output = args[2];
  if (!editor::HasDocumentExtension(input)) {
    return Fail(input.string() + ": pack reads documents (.varirer) only");
  }

  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  // Models are finished and textures made on a device that keeps their data without a display.
  scene.m_device = std::make_shared<gpu::HeadlessDevice>();
  // A package needs the sound samples, not a sound card: the bank mixes into memory.
  std::unique_ptr<engine::audio::CAudio> audio;
  const auto openOutput = [] { return engine::audio::AudioOutput::OpenLoopback(44100); };

  const editor::OpenOutcome opened = editor::OpenDocument(input, scene, rows, audio, openOutput);
  int status = 0;
  switch (opened.status) {
    case editor::OpenStatus::Opened:
      break;
    case editor::OpenStatus::NotADocument:
      status = Fail(input.string() + ": not a document");
      break;
    case editor::OpenStatus::Unreadable:
      status = Fail(input.string() + ": " + opened.message);
      break;
    case editor::OpenStatus::ModelFailed:
      status = Fail(opened.failedModel.string() + ": the model file cannot be read (" +
                    opened.message + ")");
      break;
  }
  if (status == 0) {
    const std::filesystem::path read = editor::StoryFileAt(output, input, scene);
    if (!read.empty()) status = FailOverStoryFile(output, read);
  }
  if (status == 0) {
    try {
      editor::WritePackage(output, scene, rows, audio.get());
    } catch (const std::system_error& e) {
      status = Fail(output.string() + ": " + e.code().message());
    }
  }
  if (status == 0) {
    nlohmann::ordered_json out;
    out["output"] = output.string();
    out["models"] = scene.m_models.size();
    out["materials"] = scene.m_materials.size();
    out["sounds"] = audio && !audio->m_sounds.empty() ? audio->m_sounds.size() - 1 : 0;
    std::cout << out.dump() << '\n';
  }
  audio.reset();
  scene.ResetScene();
  rows.clear();
  scene.m_device.reset();
  return status;
}

}  // namespace cli
