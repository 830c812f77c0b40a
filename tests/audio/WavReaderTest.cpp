// The RIFF/WAVE reader: chunk walking, format records, length checks, and real files made by
// espeak-ng and sox.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AudioTestSupport.h"
#include "engine/audio/WavReader.h"

namespace {

using namespace engine::audio;
using namespace audio_test;

// Folder of real recordings; the manifest and every file the last test reads are found here.
const std::filesystem::path kFixtures = std::filesystem::path(VARIRER_SOURCE_DIR) / "tests/audio/fixtures";

// Payload whose bytes differ from their neighbours (i * 7 + 1, kept to the low byte), so a reader
// that returns the wrong chunk or a shifted slice fails the comparison; n = 3 gives 1, 8, 15.
Bytes Samples(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return out;
}

// Extensible format body: the common fields from FormatBody, then an extra-size of 22 that matches
// exactly the bytes appended after it (2 valid bits + 4 mask + 2 sub tag + 14 fixed bytes = 22).
Bytes ExtensibleFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                       std::uint16_t subTag, bool knownGuid = true) {
  Bytes body = FormatBody(kWaveFormatExtensible, channels, rate, bits);
  Put16(body, 22);
  Put16(body, bits);  // valid bits
  // The mask depends only on the channel count; no expected format below includes it.
  Put32(body, channels == 2 ? 3 : 4);
  Put16(body, subTag);
  // Fixed bytes that complete the sub-format identifier after its two-byte tag; when they match,
  // the reader is expected to replace the extensible tag with the sub tag.
  const std::uint8_t base[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  body.insert(body.end(), std::begin(base), std::end(base));
  // Inverting the last byte makes the identifier unrecognised, so the record must come back still
  // extensible, with its extra size of 22.
  if (!knownGuid) body.back() ^= 0xFF;
  return body;
}

// Every case must give kOk, the listed format and exactly the ten sample bytes, whatever the chunk
// order, padding or bytes after the RIFF chunk.
TEST(WavReader, ReadsFormatAndDataWhereverTheChunksLie) {
  const Bytes samples = Samples(10);
  Bytes fmt18 = FormatBody(1, 1, 8000, 16);
  // This makes an 18-byte PCM record, and the expected extra size is still 0 whatever this word
  // holds.
  Put16(fmt18, 0x1234);  // a PCM record's extra-size word means nothing
  Bytes floatFmt = FormatBody(kWaveFormatIeeeFloat, 2, 48000, 32);
  Put16(floatFmt, 0);
  struct Case {
    const char* what;
    Bytes file;
    // Expected fields in order: tag, channels, rate, bytes a second, block align, bits, extra
    // size; mono 16-bit at 8000 Hz gives block align 2 and 8000 * 2 = 16000 bytes a second.
    scene::WaveFormat format;
  };
  // For the extensible cases the derived fields follow the same sums: stereo 16-bit at 22050 Hz
  // gives block align 4 and 88200 bytes a second, with the extra size dropped to 0 once the sub
  // tag becomes the format tag.
  const Case cases[] = {
      {"fmt then data", Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 16)), Chunk("data", samples)}),
       {1, 1, 8000, 16000, 2, 16, 0}},
      {"data before fmt",
       Riff({Chunk("data", samples), Chunk("fmt ", FormatBody(1, 2, 11025, 8))}),
       {1, 2, 11025, 22050, 2, 8, 0}},
      {"odd chunk padded on the way",
       Riff({Chunk("LIST", Bytes(3, 'x')), Chunk("fmt ", FormatBody(1, 1, 8000, 16)),
             Chunk("fact", Bytes(5, 1)), Chunk("data", samples)}),
       {1, 1, 8000, 16000, 2, 16, 0}},
      {"18-byte PCM format", Riff({Chunk("fmt ", fmt18), Chunk("data", samples)}),
       {1, 1, 8000, 16000, 2, 16, 0}},
      {"float format with extra-size word", Riff({Chunk("fmt ", floatFmt), Chunk("data", samples)}),
       {3, 2, 48000, 384000, 8, 32, 0}},
      {"extensible PCM becomes plain PCM",
       Riff({Chunk("fmt ", ExtensibleFormat(2, 22050, 16, 1)), Chunk("data", samples)}),
       {1, 2, 22050, 88200, 4, 16, 0}},
      {"extensible float becomes plain float",
       Riff({Chunk("fmt ", ExtensibleFormat(1, 22050, 32, 3)), Chunk("data", samples)}),
       {3, 1, 22050, 88200, 4, 32, 0}},
      {"extensible of another kind stays as it is",
       Riff({Chunk("fmt ", ExtensibleFormat(1, 22050, 16, 1, false)), Chunk("data", samples)}),
       {0xFFFE, 1, 22050, 44100, 2, 16, 22}},
      {"trailing bytes after the RIFF chunk",
       [&] {
         Bytes file = Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 16)), Chunk("data", samples)});
         // Seven bytes past the RIFF chunk's declared size must be ignored, not read as another
         // chunk.
         file.insert(file.end(), 7, 0xEE);
         return file;
       }(),
       {1, 1, 8000, 16000, 2, 16, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WavFile file = ReadWavBytes(c.file);
    // Asserted so that a failed read stops before its fields are compared.
    ASSERT_EQ(file.result, kOk);
    EXPECT_EQ(file.format, c.format);
    EXPECT_EQ(file.data, samples);
  }
}

// Each damaged file must fail in the Format stage with no data. The codes separate broken
// structure (kInvalidData), sizes that run past the bytes present (kEndOfFile) and a required
// chunk that is absent (kNotFound).
TEST(WavReader, RejectsDamagedFilesWithoutReadingPastTheirEnd) {
  const Bytes samples = Samples(16);
  const Bytes fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 16));
  Bytes shortCb = FormatBody(kWaveFormatIeeeFloat, 1, 8000, 32);
  // The float record's extra-size word comes last in the body, so the 40 bytes it announces lie
  // outside the chunk.
  Put16(shortCb, 40);  // claims 40 extra bytes that the chunk does not hold
  struct Case {
    const char* what;
    Bytes file;
    Result result;
  };
  // A data size of 0xFFFFFFFF must be reported as running past the file, not accepted; a RIFF size
  // of 2 cannot even hold the four-byte form type.
  const Case cases[] = {
      {"empty file", {}, kInvalidData},
      {"shorter than a RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, kInvalidData},
      {"first chunk not RIFF", Riff({fmt, Chunk("data", samples)}, -1, "WAVE", "RIFX"), kInvalidData},
      {"form type not WAVE", Riff({fmt, Chunk("data", samples)}, -1, "AVI "), kInvalidData},
      {"RIFF claims more than the file", Riff({fmt, Chunk("data", samples)}, 1000), kEndOfFile},
      {"RIFF size below the form type", Riff({}, 2), kInvalidData},
      {"no format chunk", Riff({Chunk("data", samples)}), kNotFound},
      {"format chunk of 14 bytes", Riff({Chunk("fmt ", Bytes(14, 1)), Chunk("data", samples)}), kInvalidData},
      {"extra size beyond the format chunk", Riff({Chunk("fmt ", shortCb), Chunk("data", samples)}), kInvalidData},
      {"no data chunk", Riff({fmt}), kNotFound},
      {"data chunk claims more than the file",
       Riff({fmt, Chunk("data", samples, 17)}), kEndOfFile},
      {"data chunk claims 4 GiB", Riff({fmt, Chunk("data", samples, 0xFFFFFFFF)}), kEndOfFile},
      {"chunk before data claims too much", Riff({fmt, Chunk("LIST", Bytes(4, 0), 100), Chunk("data", samples)}),
       kEndOfFile},
      {"format chunk past the RIFF end",
       [&] {
         Bytes file = Riff({Chunk("data", samples), fmt});
         // The RIFF size covers only the form type (4), the data chunk header (8) and its 16
         // bytes, 28 in all, so the format chunk that follows lies outside the RIFF chunk and must
         // not be found.
         const std::uint32_t riffSize = static_cast<std::uint32_t>(4 + 8 + samples.size());
         // Written little-endian into bytes 4 to 7, the size field after the RIFF tag.
         for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
         return file;
       }(),
       kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WavFile file = ReadWavBytes(c.file);
    EXPECT_EQ(file.result, c.result);
    // Failures found by size checks still report the Format stage; Open is reserved for files that
    // cannot be opened at all.
    EXPECT_EQ(file.failedStage, WavStage::Format);
    EXPECT_TRUE(file.data.empty());
  }
}

TEST(WavReader, FilesThatCannotBeOpenedFailInTheOpenStage) {
  TempFolder folder;
  const auto fifo = folder.path() / "pipe.wav";
  // The FIFO has no writer, so a plain blocking open for reading would hang this test instead of
  // failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() / "folder.wav");
  for (const auto& path : {folder.path() / "missing.wav", fifo, folder.path() / "folder.wav"}) {
    SCOPED_TRACE(path);
    const WavFile file = ReadWavFile(path);  // a FIFO must not block the read
    EXPECT_EQ(file.result, kFileNotFound);
    EXPECT_EQ(file.failedStage, WavStage::Open);
  }
}

// One manifest row: file name, channels, rate, bits and frame count, separated by whitespace.
struct ManifestLine {
  std::string file;
  int channels, rate, bits;
  std::size_t frames;
};

// Blank lines and lines starting with '#' are skipped; a manifest that cannot be opened yields an
// empty list, which the size check in the test then reports.
std::vector<ManifestLine> ReadManifest() {
  std::ifstream in(kFixtures / "manifest.txt");
  std::vector<ManifestLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestLine m;
    fields >> m.file >> m.channels >> m.rate >> m.bits >> m.frames;
    lines.push_back(m);
  }
  return lines;
}

TEST(WavReader, AgreesWithSoxOnTheFixtures) {
  const auto manifest = ReadManifest();
  // Six rows are required, so a shortened manifest fails here instead of quietly testing fewer
  // files.
  ASSERT_EQ(manifest.size(), 6u);
  for (const auto& m : manifest) {
    SCOPED_TRACE(m.file);
    const WavFile file = ReadWavFile(kFixtures / m.file);
    ASSERT_EQ(file.result, kOk);
    EXPECT_EQ(file.format.channels, m.channels);
    EXPECT_EQ(file.format.samplesPerSec, static_cast<std::uint32_t>(m.rate));
    EXPECT_EQ(file.format.bitsPerSample, m.bits);
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame.
    EXPECT_EQ(file.format.blockAlign, m.channels * m.bits / 8);
    EXPECT_EQ(file.format.extraSize, 0);
    // Data length must be frames times block align, so stopping early or reading past the data
    // chunk is caught.
    EXPECT_EQ(file.data.size(), m.frames * file.format.blockAlign);
    // Only the float recording reads as IEEE float; every other fixture, the extensible one
    // included, must read as plain PCM.
    EXPECT_EQ(file.format.formatTag, m.file == "speechfloat_mono.wav" ? kWaveFormatIeeeFloat : kWaveFormatPcm);
  }
  // The extensible file holds the stereo file's samples and reads as the same sound.
  const WavFile stereo = ReadWavFile(kFixtures / "speech16_stereo.wav");
  const WavFile extensible = ReadWavFile(kFixtures / "speech16_extensible.wav");
  // The whole format is compared, so the converted extensible record must match the plain stereo
  // one field for field.
  EXPECT_EQ(extensible.format, stereo.format);
  EXPECT_EQ(extensible.data, stereo.data);
  // The data chunk's bytes exactly: the 16-bit file's samples are the file's last bytes.
  const Bytes mono = ReadFile(kFixtures / "speech16_mono.wav");
  const WavFile monoFile = ReadWavFile(kFixtures / "speech16_mono.wav");
  // The data is compared with the raw file's last bytes, which checks that the reader returns the
  // data chunk's bytes unchanged and that the chunk ends the file.
  EXPECT_TRUE(std::equal(monoFile.data.begin(), monoFile.data.end(), mono.end() - monoFile.data.size()));
}

}  // namespace
