// Decoding speed of modhost's readers: EDF and BDF samples to floats from memory, and one
// channel or every channel of an EDF and a CSV recording read through their sources from the
// page cache. Run with build/native/bench/readers_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/csv_source.h"
#include "io/edf_scale.h"
#include "io/edf_source.h"

namespace {

constexpr int kChannels = 16;
constexpr int kRate = 1000;
constexpr int kSeconds = 900;

// Pads a header field with spaces to its fixed width. The text must not be longer than the width:
// the subtraction is unsigned, so a longer text would ask for a huge string and throw.
std::string Field(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// A plain EDF of kChannels channels at kRate Hz in records of 1 s, random samples.
std::string MakeEdf() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("modhost-read-bench-" + std::to_string(getpid()) + ".edf"))
                               .string();
  // The stream is destroyed on return, which flushes and closes the file before a caller can open
  // the path.
  std::ofstream out(path, std::ios::binary);
  // The fixed part must come to exactly 256 bytes, and each channel adds 256 more, so the header
  // size written here is 256 * 17 = 4352.
  out << Field("0", 8) << Field("X", 80) << Field("X", 80) << "01.01.20"
      << "00.00.00" << Field(std::to_string(256 * (kChannels + 1)), 8) << Field("", 44)
      << Field(std::to_string(kSeconds), 8) << Field("1", 8) << Field(std::to_string(kChannels), 4);
  const std::pair<std::string, size_t> fields[] = {
      {"EEG", 16},    {"", 80},      {"uV", 8},
      {"-3276.8", 8}, {"3276.7", 8}, {"-32768", 8},
      {"32767", 8},   {"", 80},      {std::to_string(kRate), 8},
      {"", 32}};
  // Channel headers are grouped by field, not by channel: all 16 labels come first, then the next
  // field for all 16, and so on. The widths in the table add up to 256.
  for (const auto& [text, width] : fields) {
    for (int c = 0; c < kChannels; ++c) out << Field(text, width);
  }
  std::mt19937 random(1);
  // One record holds 1000 consecutive samples of each channel in turn, 32000 bytes in all.
  std::vector<int16_t> record(size_t(kChannels) * kRate);
  for (int r = 0; r < kSeconds; ++r) {
    for (int16_t& v : record) v = int16_t(random());
    out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size() * 2));
  }
  return path;
}

// The same shape as CSV text, a tenth as long.
std::string MakeCsv() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("modhost-read-bench-" + std::to_string(getpid()) + ".csv"))
                               .string();
  std::FILE* out = std::fopen(path.c_str(), "w");
  // The comma goes before each column but the first, so no line ends with one.
  for (int c = 0; c < kChannels; ++c) std::fprintf(out, c ? ",c%d" : "c%d", c);
  std::fputc('\n', out);
  std::mt19937 random(1);
  for (int i = 0; i < kSeconds * kRate / 10; ++i) {
    for (int c = 0; c < kChannels; ++c) {
      // Values run from -3276.8 to 3276.7, the physical range of the EDF file, and six significant
      // digits hold them exactly.
      std::fprintf(out, c ? ",%.6g" : "%.6g", double(int16_t(random())) / 10);
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
  return path;
}

// The file is made on the first call and shared by every later one, so repeated benchmark runs
// don't write it again.
const std::string& EdfPath() {
  static const std::string path = MakeEdf();
  return path;
}

const std::string& CsvPath() {
  static const std::string path = MakeCsv();
  return path;
}

void DecodeFromMemory(benchmark::State& state, int width) {
  const size_t count = size_t(1) << 20;
  std::vector<char> bytes(count * size_t(width));
  std::mt19937 random(2);
  for (char& b : bytes) b = char(random());
  // Both widths map their full digital range to the same physical range. For 16 bits a step is
  // 6553.5 / 65535 = 0.1.
  const modhost::EdfScale scale = modhost::EdflibScale(
      "-3276.8", "3276.7", width == 2 ? -32768 : -8388608, width == 2 ? 32767 : 8388607);
  std::vector<float> out(count);
  for (auto _ : state) {
    modhost::DecodeSamples(bytes.data(), count, width, scale, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void BM_DecodeEdfSamples(benchmark::State& state) {
  DecodeFromMemory(state, 2);
}
void BM_DecodeBdfSamples(benchmark::State& state) {
  DecodeFromMemory(state, 3);
}

// Channels [0, state.range(0)) of a source, whole, in pieces of 32767 samples as a document
// asks for them.
void ReadChannels(benchmark::State& state, modhost::RecordingSource& source) {
  // Reads only the first stretch, and the benchmark argument must not exceed its number of
  // channels, since it bounds the index into lengths.
  const modhost::SourceStretch& stretch = source.layout().stretches[0];
  std::vector<float> piece(32767);
  int64_t samples = 0;
  for (auto _ : state) {
    for (size_t c = 0; c < size_t(state.range(0)); ++c) {
      for (int64_t first = 0; first < stretch.lengths[c]; first += int64_t(piece.size())) {
        // The last piece is cut to what remains: 900000 samples make 27 full pieces and one of
        // 15291.
        const int64_t count = std::min<int64_t>(int64_t(piece.size()), stretch.lengths[c] - first);
        source.read(0, c, first, {piece.data(), size_t(count)});
        benchmark::DoNotOptimize(piece.data());
        samples += count;
      }
    }
  }
  state.SetItemsProcessed(samples);
}

void BM_EdfSourceFromPageCache(benchmark::State& state) {
  // Making the file and opening it happen before the timed loop, so only reads are measured.
  const auto source = modhost::OpenEdf(EdfPath());
  ReadChannels(state, *source);
}

void BM_CsvSourceFromItsCopy(benchmark::State& state) {
  const auto source = modhost::OpenCsv(CsvPath(), kRate);
  ReadChannels(state, *source);
}

void BM_CsvSourceOpen(benchmark::State& state) {
  int64_t values = 0;
  for (auto _ : state) {
    const auto source = modhost::OpenCsv(CsvPath(), kRate);
    // Counts every value of the table, taking the first column's length for all, as MakeCsv writes
    // full rows.
    values += int64_t(kChannels) * source->layout().stretches[0].lengths[0];
  }
  state.SetItemsProcessed(values);
}

}  // namespace

BENCHMARK(BM_DecodeEdfSamples);
BENCHMARK(BM_DecodeBdfSamples);
BENCHMARK(BM_EdfSourceFromPageCache)->Arg(1)->Arg(kChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvSourceFromItsCopy)->Arg(1)->Arg(kChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvSourceOpen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Removal waits until all benchmarks have run, because they share the two files.
  std::filesystem::remove(EdfPath());
  std::filesystem::remove(CsvPath());
  return 0;
}
