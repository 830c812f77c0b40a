#pragma once
// The reader process's answer, in our own checked binary form: a header (magic and version),
// then, through the archive code, how the read ended and, for a read that ended well, the
// materials (an image that several of them use crosses once) and the model with what the archive
// form of a scene leaves out (each material's texture folder and toon settings, the file's own
// normals, the messages of the read). The
// parser checks every count against the bytes that remain, and refuses a reply that ends early,
// carries bytes after its end, or names a vertex the model does not have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/ModelRead.h"
#include "scene/Archive.h"

namespace importer {

// The first bytes of every reply, then its version as a 32-bit little-endian number.
inline constexpr std::string_view kModelReplyMagic = "VMRR";
inline constexpr std::uint32_t kModelReplyVersion = 2;

// Writes the reply of a read that ended with result through sink: data's materials and model
// when the result is Ok, else the status, code and reason alone. data is left as it was.
void WriteModelReply(const ModelReadResult& result, ModelData& data,
                     const scene::CArchive::Sink& sink);

// Parses a whole reply. Returns what the reader answered: Ok with data filled (materials and
// face material indices counting from 0), or the reader's refusal; a reply that breaks the form
// gives Crashed with "answered malformed: " and why. data is filled only when Ok.
ModelReadResult ParseModelReply(const std::uint8_t* bytes, std::size_t size, ModelData& data);

// The answer of the reader's companions mode: the files a scene file needs beside it, as names
// relative to its folder. Its own magic; the same version.
inline constexpr std::string_view kCompanionsReplyMagic = "VMRN";
void WriteCompanionsReply(const std::vector<std::string>& names,
                          const scene::CArchive::Sink& sink);
// Parses a whole companions answer into names; false (names empty) for a broken one.
bool ParseCompanionsReply(const std::uint8_t* bytes, std::size_t size,
                          std::vector<std::string>& names);

}  // namespace importer
