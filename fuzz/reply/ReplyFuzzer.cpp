// Reads arbitrary bytes as the reader process's answer. Whatever the bytes, the parser must end
// with a model or a refusal ("answered malformed" for a broken answer), never in a crash, a read
// outside the buffer or an allocation beyond what the bytes can hold.
#include <cstddef>
#include <cstdint>

#include "import/ModelReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  importer::ModelData model;
  importer::ParseModelReply(data, size, model);
  return 0;
}
