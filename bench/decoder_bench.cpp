// The decoder alone: a whole screen from a file in the page cache painted onto
// an in-memory 256 x 192 raster, beside a memset of such a raster (the floor
// for writing those pixels at all). Prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/screen_formula.h"
#include "uscrkiv.h"

namespace {

constexpr int kWidth = 256, kHeight = 192;

// A 256 x 192 raster in memory, as the image control's.
class RasterSurface final : public TDrawingSurface {
 public:
  void TextOut(int, int, std::string_view) override {}
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight);

 protected:
  TRaster CreateRaster() override { return {pixels.data(), kWidth, kHeight, kWidth}; }
};

std::string ScreenInPageCache() {
  const std::string path = "/tmp/scrkiv-bench-" + std::to_string(getpid()) + ".scr";
  const auto bytes = formula::PseudoRandomBytes(formula::kScreenBytes, 77);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

void BM_ShowScrFile(benchmark::State& state) {
  const std::string path = ScreenInPageCache();
  RasterSurface surface;
  for (auto _ : state) {
    SHOWSCRFILE(path, surface);
    benchmark::DoNotOptimize(surface.pixels.data());
    benchmark::ClobberMemory();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ShowScrFile);

void BM_MemsetFloor(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  int value = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), ++value & 0xFF, pixels.size() * sizeof pixels[0]);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetFloor);

// Prints as usual and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, for the README
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double decoder = reporter.nanoseconds["BM_ShowScrFile"];
  const double floor = reporter.nanoseconds["BM_MemsetFloor"];
  if (decoder > 0 && floor > 0)
    std::printf("\ndecoder: %.1f us a screen, memset floor: %.2f us, ratio %.1f x\n",
                decoder / 1000, floor / 1000, decoder / floor);
  benchmark::Shutdown();
  return 0;
}
