// Loading a package from its file streams it through a window: items that straddle the window's
// end, blocks larger than the window and files cut short must load exactly as from memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ArchiveFixtures.h"

using namespace scene;

namespace {

// Groups the three outputs of a load so that each test can fill a whole package at once.
struct Package {
  DOrezErodoz3O scene;
  RowList rows;
  std::vector<CWavData> sounds;
};

// Pixels of more than one column piece and samples of several pieces, with sizes that divide
// neither, and a row name longer than the window.
void BigPackage(Package& p) {
  // 1201 x 977 x 4 gives 4,693,508 pixel bytes. Neither the pixel size nor the sample size divides
  // evenly into pieces, so the last piece of each is partial.
  p.scene.m_fileKind = u"mrpak";
  CMaterial material;
  material.m_name = u"big";
  material.m_texture = u"big.png";
  material.m_width = 1201;
  material.m_height = 977;
  material.m_channels = 4;
  material.m_pixels = std::make_shared<PixelBuffer>(1201u * 977u * 4u);
  // The bytes follow a varying pattern, so a shifted or misplaced byte changes the comparison,
  // which an all-zero buffer would not show.
  for (std::size_t i = 0; i < material.m_pixels->size(); ++i) {
    (*material.m_pixels)[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  }
  p.scene.m_materials.push_back(material);
  // Each character is stored in two bytes, so the name takes kWindowBytes + 666 bytes, more than
  // one window.
  AppendRow(p.scene, p.rows, std::u16string(CArchive::kWindowBytes / 2 + 333, u'\u3042'));
  p.sounds.resize(2);
  p.sounds[0].m_name = u"s.wav";
  // Three full pieces and a 77-byte remainder.
  p.sounds[0].m_samples = std::make_shared<SampleBuffer>(CArchive::kBlockPieceBytes * 3 + 77);
  for (std::size_t i = 0; i < p.sounds[0].m_samples->size(); ++i) {
    (*p.sounds[0].m_samples)[i] = static_cast<std::uint8_t>(i * 7 + i / 509);
  }
}

// The process id and the name keep separate runs and separate tests from sharing a file.
std::filesystem::path TempFile(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string("varirer-stream-") + std::to_string(::getpid()) + "-" + name);
}

// Writing only the first n bytes makes a truncated copy of the package.
void WriteBytes(const std::filesystem::path& path, const fixtures::Bytes& bytes, std::size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
}

TEST(ArchiveFileStream, LoadsLargePackageAsFromMemory) {
  Package p;
  BigPackage(p);
  const auto path = TempFile("big.mrpak");
  SaveDocumentFile(path, p.scene, p.rows, &p.sounds);

  Package file;
  file.scene.m_fileKind = u"mrpak";
  LoadDocumentFile(path, file.scene, file.rows, &file.sounds);
  ASSERT_EQ(file.scene.m_materials.size(), 1u);
  EXPECT_TRUE(*file.scene.m_materials[0].m_pixels == *p.scene.m_materials[0].m_pixels);
  EXPECT_EQ(file.rows[0].m_name, p.rows[0].m_name);
  ASSERT_EQ(file.sounds.size(), 1u);
  EXPECT_TRUE(*file.sounds[0].m_samples == *p.sounds[0].m_samples);

  // The same bytes through memory give the same scene, and both archives end at the file's end.
  const platform::ByteBuffer bytes = ReadFileBytes(path);
  // The same bytes go through the streaming file reader and the memory reader. Both must stop
  // exactly at the file's size with nothing left over.
  CArchive fromFile(path), fromMemory(bytes.data(), bytes.size());
  Package a, b;
  a.scene.m_fileKind = b.scene.m_fileKind = u"mrpak";
  SerializeDocument(fromFile, a.scene, a.rows, &a.sounds);
  SerializeDocument(fromMemory, b.scene, b.rows, &b.sounds);
  EXPECT_EQ(fromFile.Offset(), bytes.size());
  EXPECT_EQ(fromFile.Remaining(), 0u);
  EXPECT_EQ(fromMemory.Offset(), bytes.size());
  EXPECT_TRUE(*a.scene.m_materials[0].m_pixels == *b.scene.m_materials[0].m_pixels);
  std::filesystem::remove(path);
}

// For each cut, the memory load and the file load must fail with the same error kind at the same
// offset.
TEST(ArchiveFileStream, FileCutShortFailsAsInMemory) {
  Package p;
  BigPackage(p);
  const fixtures::Bytes bytes = fixtures::Store(p.scene, p.rows, &p.sounds);
  const auto path = TempFile("cut.mrpak");
  // In the header, in the long name, inside the pixels, inside the samples, one byte short.
  for (const std::size_t cut : {std::size_t{3}, std::size_t{5000}, CArchive::kWindowBytes + 1,
                                bytes.size() / 2, bytes.size() - 1000, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteBytes(path, bytes, cut);
    const fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    // If the memory load wrongly succeeds, the file error is compared against these default
    // values.
    ArchiveError::Kind memoryKind{};
    std::size_t memoryOffset = 0;
    try {
      Package m;
      m.scene.m_fileKind = u"mrpak";
      fixtures::Load(part, m.scene, m.rows, &m.sounds);
      ADD_FAILURE() << "memory load of a cut file succeeded";
    } catch (const ArchiveError& e) {
      memoryKind = e.kind();
      memoryOffset = e.offset();
    }
    try {
      Package f;
      f.scene.m_fileKind = u"mrpak";
      LoadDocumentFile(path, f.scene, f.rows, &f.sounds);
      ADD_FAILURE() << "file load of a cut file succeeded";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.kind(), memoryKind);
      EXPECT_EQ(e.offset(), memoryOffset);
    }
  }
  std::filesystem::remove(path);
}

// A block stored and taken in pieces, in memory, through a sink and from a file: every byte is
// made and handed over once with its offset, the items after the block go on, and an exception
// from the piece's work comes back to the caller.
TEST(ArchiveFileStream, BlocksTakenInPiecesCoverEveryByteOnce) {
  // Through a sink, more than one group of pieces passes through the buffer.
  constexpr std::size_t kPiece = (1 << 20) + 3, kBlock = kPiece * 9 + 123;
  // These values are stored before and after the block. Reading `after` correctly proves the
  // stream position is right once the block ends.
  std::int32_t before = 0x1234567, after = -77;
  fixtures::Bytes block(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) block[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
  // The callback fills each piece at its offset. Flush comes last, so a sink archive has handed
  // over every byte before the comparison.
  const auto store = [&](CArchive& out, std::size_t piece) {
    out.Io(before);
    out.AppendPieces(kBlock, piece, [&](std::uint8_t* data, std::size_t offset, std::size_t size) {
      std::copy(block.data() + offset, block.data() + offset + size, data);
    });
    out.Io(after);
    out.Flush();
  };
  // The block written in one call gives the reference bytes that the piece-by-piece writes must
  // match.
  CArchive plain;
  plain.Io(before);
  plain.IoBytes(block.data(), block.size());
  plain.Io(after);
  const fixtures::Bytes bytes = plain.Buffer();
  // The piece sizes are small, a little over 1 MiB, and larger than the whole block, so the block
  // is one piece.
  for (const std::size_t piece : {std::size_t{1000}, kPiece, kBlock * 2}) {
    SCOPED_TRACE(piece);
    CArchive inMemory;
    store(inMemory, piece);
    EXPECT_TRUE(inMemory.Buffer() == bytes);
    fixtures::Bytes sunk;
    CArchive throughSink([&](const std::uint8_t* data, std::size_t size) {
      sunk.insert(sunk.end(), data, data + size);
    });
    store(throughSink, piece);
    EXPECT_TRUE(sunk == bytes);
  }
  // An exception thrown while filling the fourth piece must come back out of AppendPieces.
  CArchive refused;
  EXPECT_THROW(refused.AppendPieces(kBlock, kPiece,
                                    [](std::uint8_t*, std::size_t offset, std::size_t) {
                                      if (offset == 3 * kPiece) throw std::runtime_error("full");
                                    }),
               std::runtime_error);

  const auto path = TempFile("pieces");
  WriteBytes(path, bytes, bytes.size());

  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    for (const std::size_t piece : {kPiece, kBlock, kBlock * 2}) {
      SCOPED_TRACE(piece);
      CArchive in = fromFile ? CArchive(path) : CArchive(bytes);
      std::int32_t value = 0;
      in.Io(value);
      EXPECT_EQ(value, before);
      // The counters are locked, so the check holds even if pieces are handed over on several
      // threads.
      std::mutex lock;
      std::vector<std::uint8_t> seen(kBlock, 0);
      fixtures::Bytes got(kBlock);
      in.TakePieces(kBlock, piece,
                    [&](const std::uint8_t* data, std::size_t offset, std::size_t size) {
                      // Every piece is full size except the last, which ends exactly at the
                      // block's end.
                      EXPECT_TRUE(size == piece || offset + size == kBlock);
                      const std::lock_guard guard(lock);
                      for (std::size_t i = 0; i < size; ++i) ++seen[offset + i];
                      std::copy(data, data + size, got.data() + offset);
                    });
      // Each byte has to be handed over exactly once: none missed and none repeated.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(kBlock));
      EXPECT_TRUE(got == block);
      in.Io(value);
      EXPECT_EQ(value, after);
      EXPECT_EQ(in.Remaining(), 0u);
    }
    // A fresh archive is used here so that the refusal happens at the block's start, after the
    // leading value.
    CArchive in = fromFile ? CArchive(path) : CArchive(bytes);
    std::int32_t value = 0;
    in.Io(value);
    EXPECT_THROW(in.TakePieces(kBlock, kPiece,
                               [](const std::uint8_t*, std::size_t offset, std::size_t) {
                                 if (offset == 3 * kPiece) throw std::runtime_error("refused");
                               }),
                 std::runtime_error);
  }
  std::filesystem::remove(path);
}

// A FIFO has no fixed size. Opening it for writing blocks until a reader opens it, so the writer
// has to run on its own thread while the load reads. A missing path then fails with
// std::system_error, not ArchiveError.
TEST(ArchiveFileStream, PipeIsReadWholeFirst) {
  Package p;
  BigPackage(p);
  const fixtures::Bytes bytes = fixtures::Store(p.scene, p.rows, &p.sounds);
  const auto path = TempFile("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] { WriteBytes(path, bytes, bytes.size()); });
  Package f;
  f.scene.m_fileKind = u"mrpak";
  LoadDocumentFile(path, f.scene, f.rows, &f.sounds);
  writer.join();
  EXPECT_TRUE(*f.sounds[0].m_samples == *p.sounds[0].m_samples);
  EXPECT_THROW(LoadDocumentFile(TempFile("missing"), f.scene, f.rows, &f.sounds),
               std::system_error);
  std::filesystem::remove(path);
}

}  // namespace
