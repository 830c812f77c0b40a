// Package write and read speed through the archive, beside their physical peers measured in the
// same run: a plain memcpy of the same bytes for reading, and for writing a bare write loop of
// the package's bytes into a new file in the same folder, ended by fsync as the save is.
// The package holds a 4096 x 4096 RGBA texture and 30 s of 44.1 kHz 16-bit stereo sound; files
// go to the temporary folder (set TMPDIR to measure another disk). Repeated reads find the
// buffers the read before freed, as a player reopening packages does; the first-read row hands
// them back to the system before every read. The texture's pixel order conversion is also timed
// alone, once per kernel.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "platform/ByteBuffer.h"
#include "scene/Document.h"
#include "scene/PixelColumns.h"

namespace {

struct Package {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::vector<scene::CWavData> sounds;
  std::size_t payload = 0;  // pixel and sample bytes
};

// Built once, on first use.
Package& TestPackage() {
  static Package p;
  static bool built = false;
  if (!built) {
    built = true;
    p.scene.m_fileKind = u"mrpak";
    scene::CMaterial m;
    m.m_name = u"big";
    m.m_texture = u"big.png";
    m.m_width = m.m_height = 4096;
    m.m_channels = 4;
    m.m_pixels = std::make_shared<scene::PixelBuffer>(4096u * 4096u * 4u);
    for (std::size_t i = 0; i < m.m_pixels->size(); ++i) (*m.m_pixels)[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    p.scene.m_materials.push_back(m);
    scene::CWavData w;
    w.m_name = u"music.wav";
    w.m_format = {1, 2, 44100, 176400, 4, 16, 0};
    w.m_samples = std::make_shared<scene::SampleBuffer>(176400u * 30u, 0x55);
    w.m_sampleSize = static_cast<std::int32_t>(w.m_samples->size());
    p.sounds = {w, scene::CWavData{}};
    p.payload = m.m_pixels->size() + w.m_samples->size();
  }
  return p;
}

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "varirer-bench.mrpak";
}

void BM_WritePackage(benchmark::State& state) {
  auto& p = TestPackage();
  for (auto _ : state) scene::SaveDocumentFile(BenchFile(), p.scene, p.rows, &p.sounds);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(BenchFile())));
}

void BM_ReadPackage(benchmark::State& state) {
  auto& p = TestPackage();
  scene::SaveDocumentFile(BenchFile(), p.scene, p.rows, &p.sounds);
  for (auto _ : state) {
    scene::DOrezErodoz3O s;
    scene::RowList rows;
    std::vector<scene::CWavData> sounds;
    s.m_fileKind = u"mrpak";
    scene::LoadDocumentFile(BenchFile(), s, rows, &sounds);
    benchmark::DoNotOptimize(s.m_materials.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(BenchFile())));
}

// A first read: no freed buffers are kept from the read before, so every page of the texture
// and the samples is faulted in and zeroed by the kernel as the read fills it.
void BM_ReadPackageFirst(benchmark::State& state) {
  auto& p = TestPackage();
  scene::SaveDocumentFile(BenchFile(), p.scene, p.rows, &p.sounds);
  for (auto _ : state) {
    state.PauseTiming();
    platform::ReleaseKeptBulk();
    state.ResumeTiming();
    scene::DOrezErodoz3O s;
    scene::RowList rows;
    std::vector<scene::CWavData> sounds;
    s.m_fileKind = u"mrpak";
    scene::LoadDocumentFile(BenchFile(), s, rows, &sounds);
    benchmark::DoNotOptimize(s.m_materials.data());
    state.PauseTiming();
    s.m_materials.clear();
    sounds.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(BenchFile())));
}

// The save's physical peer: the same bytes written to a new file beside it and fsynced.
void BM_BareWrite(benchmark::State& state) {
  auto& p = TestPackage();
  scene::SaveDocumentFile(BenchFile(), p.scene, p.rows, &p.sounds);
  const platform::ByteBuffer bytes = scene::ReadFileBytes(BenchFile());
  const auto path = BenchFile().string() + ".bare";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      state.SkipWithError("cannot write the bare file");
      break;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    ::unlink(path.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The archive alone, without the file system: into and out of memory.
void BM_StoreToMemory(benchmark::State& state) {
  auto& p = TestPackage();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    scene::CArchive ar([&bytes](const std::uint8_t*, std::size_t size) { bytes += size; });
    scene::SerializeDocument(ar, p.scene, p.rows, &p.sounds);
    ar.Flush();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_LoadFromMemory(benchmark::State& state) {
  auto& p = TestPackage();
  scene::SaveDocumentFile(BenchFile(), p.scene, p.rows, &p.sounds);
  const platform::ByteBuffer file = scene::ReadFileBytes(BenchFile());
  for (auto _ : state) {
    scene::DOrezErodoz3O s;
    scene::RowList rows;
    std::vector<scene::CWavData> sounds;
    s.m_fileKind = u"mrpak";
    scene::CArchive ar(file.data(), file.size());
    scene::SerializeDocument(ar, s, rows, &sounds);
    benchmark::DoNotOptimize(s.m_materials.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

// The texture's column-to-row conversion alone, in the archive's column pieces, into a bulk
// buffer reused from run to run, by each kernel the processor runs (0 plain, 1 128-bit, 2 256-bit, 3 512-bit).
void BM_PixelConversion(benchmark::State& state) {
  const auto kernel = static_cast<scene::PixelKernel>(state.range(0));
  if (!scene::PixelKernelSupported(kernel)) {
    state.SkipWithError("the processor lacks this kernel's instructions");
    return;
  }
  const scene::CMaterial& m = TestPackage().scene.m_materials[0];
  const auto w = static_cast<std::size_t>(m.m_width), h = static_cast<std::size_t>(m.m_height);
  const std::size_t c = static_cast<std::size_t>(m.m_channels), column = h * c;
  platform::ByteBuffer columns(m.m_pixels->size()), rows(m.m_pixels->size());
  scene::RowsToColumns(m.m_pixels->data(), columns.data(), w, h, c, 0, w);
  const std::size_t step = std::max<std::size_t>(1, scene::CArchive::kColumnPieceBytes / column);
  for (auto _ : state) {
    for (std::size_t x0 = 0; x0 < w; x0 += step) {
      const std::size_t x1 = std::min(w, x0 + step);
      scene::ColumnsToRows(columns.data() + x0 * column, rows.data(), w, h, c, x0, x1, kernel);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}

void BM_Memcpy(benchmark::State& state) {
  const std::size_t size = TestPackage().payload;
  std::vector<std::uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Wall-clock rows in milliseconds; processor time counts every thread of the process.
void Timed(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_WritePackage)->Apply(Timed);
BENCHMARK(BM_BareWrite)->Apply(Timed);
BENCHMARK(BM_ReadPackage)->Apply(Timed);
BENCHMARK(BM_ReadPackageFirst)->Apply(Timed);
BENCHMARK(BM_StoreToMemory)->Apply(Timed);
BENCHMARK(BM_LoadFromMemory)->Apply(Timed);
BENCHMARK(BM_PixelConversion)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Apply(Timed);
BENCHMARK(BM_Memcpy)->Apply(Timed);

// Prints each row's speed beside its peer and goal after the usual table. With repetitions, the
// medians count.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      speeds_[name] = it->second.value;
      // The same bytes over the processor time of all the process's threads (reads run on
      // several): on a machine shared with other work this is the steadier figure, and it shows
      // what the speed costs in processor time; the wall clock is the one users see.
      const double cpu = run.GetAdjustedCPUTime();
      cpuSpeeds_[name] = cpu > 0 ? it->second.value * run.GetAdjustedRealTime() / cpu : 0;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = speeds_["BM_Memcpy"];
    const double bare = speeds_["BM_BareWrite"];
    const double copyCpu = cpuSpeeds_["BM_Memcpy"];
    const auto row = [&](const char* name, const char* peer, double peerSpeed, double goal) {
      const double speed = speeds_[name];
      std::printf("  %-19s %9.1f MB/s  %6.1f%% of %-10s (goal >= %.0f%%)", name, speed / 1e6,
                  100.0 * speed / peerSpeed, peer, goal);
      // Processor time of the reads beside that of memcpy (the writes wait on the disk).
      if (peerSpeed == copy && copyCpu > 0) {
        std::printf("  by CPU time %.1f%%", 100.0 * cpuSpeeds_[name] / copyCpu);
      }
      std::printf("\n");
    };
    std::printf("\nMB/s beside each peer (medians when repeated; the writes end in fsync, the\n"
                "memory rows leave out the file system)\n");
    row("BM_WritePackage", "bare write", bare, 80);
    row("BM_ReadPackage", "memcpy", copy, 50);
    row("BM_ReadPackageFirst", "memcpy", copy, 50);
    row("BM_StoreToMemory", "memcpy", copy, 25);
    row("BM_LoadFromMemory", "memcpy", copy, 25);
    std::printf("  texture conversion alone, plain / 128-bit / 256-bit / 512-bit:\n   ");
    for (int k = 0; k < 4; ++k) {
      const double speed = speeds_["BM_PixelConversion/" + std::to_string(k)];
      std::printf(" %.0f MB/s (%.0f%%)%s", speed / 1e6, 100.0 * speed / copy, k < 3 ? " /" : "");
    }
    std::printf(" of memcpy\n    by CPU time:");
    for (int k = 0; k < 4; ++k) {
      const double speed = cpuSpeeds_["BM_PixelConversion/" + std::to_string(k)];
      std::printf(" %.0f%%%s", copyCpu > 0 ? 100.0 * speed / copyCpu : 0.0, k < 3 ? " /" : "");
    }
    std::printf("\n");
    std::printf("  %-19s %9.1f MB/s\n  %-19s %9.1f MB/s\n", "BM_BareWrite", bare / 1e6,
                "BM_Memcpy", copy / 1e6);
  }

 private:
  std::map<std::string, double> speeds_;
  std::map<std::string, double> cpuSpeeds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove(BenchFile());
  return 0;
}
