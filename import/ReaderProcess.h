#pragma once
// The caller's side of the guarded reader process: `varirer-model-reader` beside the program,
// started with an argument vector (no shell) within the read's budgets, its answer read back and
// checked. The process runs with a memory limit (its address space), a processor-time limit, no
// core file and no descriptor of the caller's but its own three; a watchdog kills it when the
// time budget passes or the caller cancels, and it is always waited for, so that no read leaves
// a zombie or an open pipe behind.
#include <filesystem>
#include <string>
#include <vector>

#include "import/ModelRead.h"

namespace importer {

// The reader's exit statuses other than 0 (a reply was written).
inline constexpr int kReaderExitUsage = 2;        // wrong arguments
inline constexpr int kReaderExitOutOfMemory = 3;  // an allocation failed within its budget
inline constexpr int kReaderExitFailed = 4;       // the conversion failed with an exception
inline constexpr int kReaderExitNotStarted = 5;   // the caller left before saying go

// The reader program: platform::ProgramFolder() / "varirer-model-reader".
std::filesystem::path ModelReaderProgram();

// Reads file (a regular file of a scene format) through the reader program within budget.
// Progress lines of the reader reach control's progress function on the calling thread; the
// control's cancel flag is looked at every few milliseconds. Ends with the reader's answer, or
// Cancelled, TimedOut ("took longer than N s"), OutOfMemory ("ran out of its memory budget"),
// TooLarge (an answer larger than the memory budget) or Crashed ("crashed with signal N",
// "answered malformed: ...", "ended with status N", "could not be started: ...").
ModelReadResult RunModelReader(const std::filesystem::path& file, const ModelReadBudget& budget,
                               ModelReadControl* control, ModelData& data);

// The same with another reader program (for tests and measurements).
ModelReadResult RunModelReader(const std::filesystem::path& program,
                               const std::filesystem::path& file, const ModelReadBudget& budget,
                               ModelReadControl* control, ModelData& data);

// The files the scene file at file needs beside it (importer::SceneFileCompanions), found by the
// reader program in its companions mode within the budgets of the file's size. Empty when the
// reader cannot tell (the file cannot be read, or the reader failed).
std::vector<std::string> ReadSceneCompanions(const std::filesystem::path& file);

}  // namespace importer
