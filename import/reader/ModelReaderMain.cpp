// varirer-model-reader: converts one model file of a scene format (glTF, VRM, FBX, OBJ, Collada,
// PMX) through Assimp and answers with the model in our own checked binary form on its standard
// output. It is started by the asking program (import/ReaderProcess) within a memory and a time
// budget, so that whatever the file makes Assimp do ends here and not in the asker.
//
//   varirer-model-reader FILE MEMORY_BYTES
//   varirer-model-reader --companions FILE MEMORY_BYTES
//
// The second form answers with the files the model needs beside it (its buffers, material
// library and images), for copying a model with everything it names.
//
// It waits for one byte on its standard input before it starts (the asker sets its limits
// first). Progress goes to standard error as "progress FRACTION STAGE" lines, failures as
// "error TEXT" lines. Exit statuses: 0 an answer was written (also for a file it refuses),
// 2 wrong arguments, 3 out of memory, 4 a failure it could not answer, 5 never told to go.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "import/LoaderMQO.h"
#include "import/ModelReply.h"
#include "import/ReaderProcess.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"

namespace {

// Writes all of text to a descriptor without allocating (the handlers below run when memory
// is gone).
void WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void WriteError(std::string_view text) {
  WriteAll(2, "error ", 6);
  WriteAll(2, text.data(), text.size());
  WriteAll(2, "\n", 1);
}

void Progress(double fraction, std::string_view stage) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "progress %.3f %.*s\n", fraction,
                              static_cast<int>(stage.size()), stage.data());
  if (n > 0) WriteAll(2, line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

// An allocation that fails within the memory budget ends the reader at once, whoever asked for
// it: Assimp would otherwise take the failure for a broken file, or go on half-done.
[[noreturn]] void OutOfMemory() {
  WriteError("out of memory");
  ::_exit(importer::kReaderExitOutOfMemory);
}

[[noreturn]] void Terminate() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    } catch (const std::exception& e) {
      WriteError(e.what());
    } catch (...) {
      WriteError("an unknown exception");
    }
  } else {
    WriteError("terminated");
  }
  ::_exit(importer::kReaderExitFailed);
}

importer::ModelReadStatus StatusOf(int code) {
  switch (code) {
    case importer::kLoadOk:
      return importer::ModelReadStatus::Ok;
    case importer::kLoadCannotOpen:
      return importer::ModelReadStatus::CannotOpen;
    case importer::kLoadSceneUnreadable:
      return importer::ModelReadStatus::Unreadable;
    case importer::kLoadTooLarge:
      return importer::ModelReadStatus::TooLarge;
    default:
      return importer::ModelReadStatus::Malformed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  std::set_terminate(Terminate);
  const bool companions = argc == 4 && std::string_view(argv[1]) == "--companions";
  if (argc != 3 && !companions) {
    std::fprintf(stderr, "usage: varirer-model-reader [--companions] FILE MEMORY_BYTES\n");
    return importer::kReaderExitUsage;
  }
  const char* file = argv[companions ? 2 : 1];
  std::uint64_t memoryBytes = 0;
  const std::string_view bytesArg = argv[companions ? 3 : 2];
  const auto parsed = std::from_chars(bytesArg.data(), bytesArg.data() + bytesArg.size(), memoryBytes);
  if (parsed.ec != std::errc() || parsed.ptr != bytesArg.data() + bytesArg.size()) {
    std::fprintf(stderr, "varirer-model-reader: %s is not a byte count\n", bytesArg.data());
    return importer::kReaderExitUsage;
  }
  // Large blocks from the heap rather than from fresh mappings, and freed memory kept for the
  // next block: a conversion makes and drops many large arrays, and mapping each anew costs more
  // system time than the conversion itself. The address-space limit holds the heap all the same.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  const struct rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);

  char go = 0;
  ssize_t got;
  do {
    got = ::read(0, &go, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return importer::kReaderExitNotStarted;

  const auto toOutput = [](const std::uint8_t* bytes, std::size_t size) {
    WriteAll(1, bytes, size);
  };
  if (companions) {
    importer::WriteCompanionsReply(importer::SceneFileCompanions(file), toOutput);
    ::_exit(0);
  }

  importer::ModelData data;
  // Messages of the conversion (an image it will not open) go back with the model.
  std::vector<std::u16string> messages;
  platform::SetMessageHandler(
      [&messages](std::u16string_view text) { messages.emplace_back(text); });

  Progress(0.0, "reading");
  importer::SceneFileLimits limits;
  limits.memoryBytes = memoryBytes;
  std::string reason;
  const int code =
      importer::ConvertSceneFile(platform::FromUtf8(file), data, &reason, limits);
  data.messages = std::move(messages);
  importer::ModelReadResult result;
  result.status = StatusOf(code);
  result.code = code;
  if (code != importer::kLoadOk) {
    result.reason = reason.empty() ? std::string(importer::LoadResultText(code)) : reason;
  }
  Progress(0.9, "answering");
  importer::WriteModelReply(result, data, toOutput);
  Progress(1.0, "done");
  // The answer is out: the model and Assimp's leftovers go with the process, not one by one.
  ::_exit(0);
}
