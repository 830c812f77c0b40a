// varirer-cli export-web DOC.varirer -o OUT.html|OUT.js [--flavour Nivolux3D|Kestrum3D]
// varirer-cli export-java DOC.varirer -o OUT.txt
//
// The editor's browser and Java exports. The document is opened as the editor opens it; the
// browser export runs on a worker thread while its progress is shown on stderr. Unlike the
// editor, the tool waits for the sound conversions and reports each one that failed, and each file
// of the package it could not write (status 1).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "editor/DocumentOpen.h"
#include "editor/StoryFiles.h"
#include "engine/audio/CAudio.h"
#include "export/JavaTimeline.h"
#include "export/WebPackage.h"
#include "gpu/headless/HeadlessDevice.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The document opened into the process-wide scene, rows and a silent sound bank; emptied again
// when this goes out of scope.
class OpenedDocument {
 public:
  // The extension is checked before anything touches the shared scene. Each OpenStatus maps to its
  // own one-line Fail, and 0 comes back only for Opened. Sound opens as a 44100 Hz loopback
  // output, not a real device.
  int Open(const fs::path& input) {
    if (!editor::HasDocumentExtension(input)) {
      return Fail(input.string() + ": exports read documents (.varirer) only");
    }
    scene::TheScene().m_device = std::make_shared<gpu::HeadlessDevice>();
    const auto openOutput = [] { return engine::audio::AudioOutput::OpenLoopback(44100); };
    const editor::OpenOutcome opened =
        editor::OpenDocument(input, scene::TheScene(), scene::TheRows(), m_audio, openOutput);
    switch (opened.status) {
      case editor::OpenStatus::Opened:
        return 0;
      case editor::OpenStatus::NotADocument:
        return Fail(input.string() + ": not a document");
      case editor::OpenStatus::Unreadable:
        return Fail(input.string() + ": " + opened.message);
      case editor::OpenStatus::ModelFailed:
        return Fail(opened.failedModel.string() + ": the model file cannot be read (" +
                    opened.message + ")");
    }
    // This is reached only for a status value outside the enumerators handled above.
    return 1;
  }
  // Audio is released first and the device last, the reverse of the order in which Open set them
  // up; the shared scene and rows are left empty for anything that runs afterwards.
  ~OpenedDocument() {
    m_audio.reset();
    scene::TheScene().ResetScene();
    scene::TheRows().clear();
    scene::TheScene().m_device.reset();
  }
  // Returns a copy of the sound list, or an empty list when no audio object exists, for example
  // when Open failed.
  std::vector<scene::CWavData> Sounds() const {
    return m_audio ? m_audio->m_sounds : std::vector<scene::CWavData>{};
  }

 private:
  std::unique_ptr<engine::audio::CAudio> m_audio;
};

}  // namespace

int RunExportWeb(const Args& args) {
  const char* usage = "usage: varirer-cli export-web DOC.varirer -o OUT.html [--flavour Nivolux3D|Kestrum3D]";
  fs::path input, output;
  std::string flavourName = "Nivolux3D";
  // "-o" and "--flavour" each take the next argument, and the first argument not starting with "-"
  // is the input. A second positional argument, an unknown option, or an option at the end with no
  // value gets the usage line.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (args[i] == "--flavour" && i + 1 < args.size()) {
      flavourName = args[++i];
    } else if (input.empty() && args[i].rfind("-", 0) != 0) {
      input = args[i];
    } else {
      return Fail(usage);
    }
  }
  if (input.empty() || output.empty()) return Fail(usage);
  const auto flavour = exporter::FlavourNamed(flavourName);
  if (!flavour) return Fail("unknown flavour " + flavourName + " (Nivolux3D or Kestrum3D)");
  // An output such as "dir/" has an empty file name and is refused here.
  if (output.filename().empty()) return Fail(output.string() + ": not a file name");

  OpenedDocument document;
  if (int status = document.Open(input)) return status;
  // The page and its script are the files chosen by name: neither may be one the story reads.
  for (const fs::path& written : {output, exporter::StoryScriptPath(output)}) {
    if (const fs::path read = editor::StoryFileAt(written, input, scene::TheScene()); !read.empty()) {
      return FailOverStoryFile(written, read);
    }
  }

  exporter::WebExportJob job;
  job.chosenPath = fs::absolute(output);
  // The type comes from the extension, lower-cased: "js" picks JavaScript and anything else,
  // including no extension, picks HTML5.
  job.fileType = platform::ExtensionLower(output) == "js" ? exporter::WebFileType::JavaScript
                                                          : exporter::WebFileType::Html5;
  job.flavour = *flavour;
  job.documentPath = fs::absolute(input);
  job.programFolder = platform::ProgramFolder();
  // Only the folder of the absolute output path is checked here; the files themselves are written
  // by the worker.
  if (!fs::is_directory(job.chosenPath.parent_path())) {
    return Fail(job.chosenPath.parent_path().string() + ": no such folder");
  }

  const fs::path ffmpeg = exporter::FindFfmpeg(job.programFolder);
  exporter::FfmpegConverter converter(ffmpeg);
  const std::vector<scene::CWavData> sounds = document.Sounds();
  // The worker writes progress and this thread reads it, so it must be atomic; the report is read
  // only after join.
  std::atomic<float> progress{0};
  exporter::WebExportReport report;
  std::thread worker([&] {
    report = exporter::ExportWebPackage(job, scene::TheScene(), scene::TheRows(), sounds, converter,
                                        progress);
  });
  int shown = -1;
  for (;;) {
    const float value = progress.load();
    // Progress is rounded down to tens, so 37.5 shows as 30, and a line is printed only when the
    // ten changes. The loop ends once the worker has reported 100.
    const int step = static_cast<int>(value) / 10 * 10;
    if (step != shown) {
      std::fprintf(stderr, "varirer-cli: export %d%%\n", step);
      shown = step;
    }
    if (value >= 100) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  // The first sound slot is not counted, and each other sound takes two conversions: four entries
  // give (4 − 1) × 2 = 6.
  if (!sounds.empty() && sounds.size() > 1) {
    std::fprintf(stderr, "varirer-cli: waiting for %zu sound conversions\n", (sounds.size() - 1) * 2);
  }
  // Wait blocks until the conversions end and returns only those that failed.
  const auto failures = converter.Wait();
  for (const auto& failure : failures) {
    std::fprintf(stderr, "varirer-cli: %s -> %s: %s\n", failure.conversion.source.string().c_str(),
                 failure.conversion.target.string().c_str(), failure.reason.c_str());
  }
  for (const auto& [path, reason] : report.unwritten) {
    std::fprintf(stderr, "varirer-cli: %s: %s\n", path.string().c_str(), reason.c_str());
  }
  // Refused and missing images are reported but do not change the exit status; only failed
  // conversions or unwritten files give status 1.
  for (const auto& name : report.refusedImages) {
    std::fprintf(stderr, "varirer-cli: %s: not copied (not an image file in the model's folder)\n",
                 platform::ToUtf8(name).c_str());
  }
  for (const auto& name : report.missingImages) {
    std::fprintf(stderr, "varirer-cli: %s: no such texture file\n", platform::ToUtf8(name).c_str());
  }
  nlohmann::ordered_json out;
  out["output"] = output.string();
  out["script"] = exporter::StoryScriptPath(output).string();
  out["flavour"] = flavourName;
  out["type"] = job.fileType == exporter::WebFileType::Html5 ? "html" : "js";
  // As with sounds, the first model slot is not counted, and an empty list counts as 0.
  out["models"] = scene::TheScene().m_models.empty() ? 0 : scene::TheScene().m_models.size() - 1;
  out["sounds"] = sounds.size() > 1 ? sounds.size() - 1 : 0;
  out["failedConversions"] = failures.size();
  out["unwritten"] = report.unwritten.size();
  out["refusedImages"] = report.refusedImages.size();
  std::cout << out.dump() << '\n';
  return failures.empty() && report.unwritten.empty() ? 0 : 1;
}

// This takes exactly three arguments and uses the same guard against writing over a file the story
// reads. A false result from WriteJavaTimeline becomes status 1.
int RunExportJava(const Args& args) {
  if (args.size() != 3 || args[1] != "-o") {
    return Fail("usage: varirer-cli export-java DOC.varirer -o OUT.txt");
  }
  const fs::path input = args[0];
  const fs::path output = args[2];
  OpenedDocument document;
  if (int status = document.Open(input)) return status;
  if (const fs::path read = editor::StoryFileAt(output, input, scene::TheScene()); !read.empty()) {
    return FailOverStoryFile(output, read);
  }
  if (!exporter::WriteJavaTimeline(scene::TheScene(), scene::TheRows(), output)) {
    return Fail(output.string() + ": cannot be written");
  }
  nlohmann::ordered_json out;
  out["output"] = output.string();
  out["rows"] = scene::TheRows().size();
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace cli
