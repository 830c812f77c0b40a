// Package write and read speed through the archive, beside a plain memcpy of the same bytes.
// The package holds a 4096 x 4096 RGBA texture and 30 s of 44.1 kHz 16-bit stereo sound; files
// go to the temporary folder, i.e. the page cache.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "scene/Document.h"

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
    scene::CArchive ar(file);
    scene::SerializeDocument(ar, s, rows, &sounds);
    benchmark::DoNotOptimize(s.m_materials.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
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

BENCHMARK(BM_WritePackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints each direction's speed as a share of memcpy's after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) speeds_[run.benchmark_name()] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = speeds_["BM_Memcpy/real_time"];
    std::cout << "\nMB/s (goal: each direction at least 25% of memcpy; the package write ends in\n"
                 "fsync, the memory rows leave out the file system)\n";
    for (const char* name : {"BM_WritePackage/real_time", "BM_ReadPackage/real_time",
                             "BM_StoreToMemory/real_time", "BM_LoadFromMemory/real_time",
                             "BM_Memcpy/real_time"}) {
      const double speed = speeds_[name];
      std::cout << "  " << name << ": " << speed / 1e6 << " MB/s, " << 100.0 * speed / copy
                << "% of memcpy\n";
    }
  }

 private:
  std::map<std::string, double> speeds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove(BenchFile());
  return 0;
}
