/*
 * Sets up fixtures for the import tests. TempDir makes a uniquely named scratch folder and removes
 * it when destroyed. NewScene links an empty scene to a new headless device and adds one model
 * slot, and ReadInto, ReadFile and ReadText send a file through ReadModel and reduce its outcome
 * to one result code. MakePng builds a minimal PNG from raw samples with zlib, and MessageCatcher
 * sends platform messages into a vector while it lives. ReadText relies on ReadFile finishing
 * before its TempDir deletes the file.
 */
#include "TestSupport.h"

#include <zlib.h>

#include <atomic>
#include <fstream>
#include <random>

#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"

namespace importer::test {

TempDir::TempDir() {
  // The static counter keeps folder names made in the same process distinct even if the random
  // device repeats a value, while the random part keeps separate test processes apart.
  static std::atomic<int> counter{0};
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("varirer-import-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload of remove_all stops a failed removal from throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  // Names may contain subfolders, such as "models/sub/a.png", so the parent folders are created
  // before the file is opened.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

LoadedModel NewScene() {
  LoadedModel loaded;
  loaded.scene = std::make_unique<scene::DOrezErodoz3O>();
  loaded.device = std::make_shared<gpu::HeadlessDevice>();
  // The scene and LoadedModel hold the same device, so tests can inspect what the read uploaded.
  loaded.scene->m_device = loaded.device;
  // Reads go into the last model (see LoadedModel::model()), so one empty model must exist before
  // any read.
  loaded.scene->m_models.emplace_back();
  return loaded;
}

int ReadInto(LoadedModel& loaded, const std::filesystem::path& file) {
  // Through the one way in; the result is the reader's own code (the MQO reader's for MQO text).
  const ModelReadResult read =
      ReadModel(*loaded.scene, platform::FromUtf8(file.string()), loaded.model());
  // Reduces the read to one int: kLoadOk on success, otherwise the reader's own nonzero code, and
  // kLoadMalformed when a failed read left the code at 0.
  loaded.result = read.ok() ? kLoadOk : read.code != 0 ? read.code : kLoadMalformed;
  loaded.read = read;
  return loaded.result;
}

LoadedModel ReadFile(const std::filesystem::path& file) {
  LoadedModel loaded = NewScene();
  ReadInto(loaded, file);
  return loaded;
}

LoadedModel ReadText(std::string_view text) {
  TempDir dir;
  // dir is destroyed on return and removes the file, but by then the read has finished.
  return ReadFile(dir.Write("model.mqo", text));
}

namespace {

void Put32(std::string& out, std::uint32_t v) {
  // Writes four bytes big-endian, the order PNG uses for lengths, sizes and CRCs; for example
  // 0x0000020A gives bytes 00 00 02 0A.
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the four-byte chunk type and the data, but not the length in front of them.
  std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<std::uint8_t>& samples) {
  // Colour types 0, 4 and 2 map to 1, 2 and 3 channels, and any other value is treated as 4.
  const int channels = colorType == 0 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
  // For example, width 2, RGB and 16 bits give 2*3*2 = 12 bytes per row, so samples must hold
  // height times rowBytes bytes.
  const std::size_t rowBytes = std::size_t(width) * channels * (bitDepth / 8);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type none
    raw.append(reinterpret_cast<const char*>(samples.data()) + y * rowBytes, rowBytes);
  }
  // compress needs a buffer of at least compressBound bytes and writes the real length back into
  // packedSize, which the resize then trims to.
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(packedSize);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, width);
  Put32(header, height);
  header += static_cast<char>(bitDepth);
  header += static_cast<char>(colorType);
  // The compression, filter and interlace methods are all zero.
  header += std::string(3, '\0');
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

MessageCatcher::MessageCatcher() {
  // The handler captures this, so messages go to this object until the destructor replaces the
  // handler.
  platform::SetMessageHandler([this](std::u16string_view text) { messages.emplace_back(text); });
}

// An empty handler keeps later messages from reaching a destroyed catcher.
MessageCatcher::~MessageCatcher() { platform::SetMessageHandler({}); }

}  // namespace importer::test
