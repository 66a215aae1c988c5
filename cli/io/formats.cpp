#include "io/formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli_error.h"
#include "io/csv_format.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "io/edf_formats.h"
#include "io/wav_format.h"
#endif

namespace modhost {

namespace {

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

bool IsCsv(const std::string& extension) {
  return extension == ".csv" || extension == ".txt";
}

#ifdef MODHOST_NATIVE_FEATURES
constexpr const char* kReadable = ".csv, .edf, .bdf or .wav";
constexpr const char* kWritable = ".csv, .edf or .wav";
bool IsEdf(const std::string& extension) {
  return extension == ".edf" || extension == ".bdf" || extension == ".rec";
}
#else
constexpr const char* kReadable = ".csv (this build has no EDF or WAV)";
constexpr const char* kWritable = ".csv (this build has no EDF or WAV)";
#endif

}  // namespace

Recording ReadRecording(const std::string& path, const ReadOptions& options) {
  const std::string extension = Extension(path);
  if (IsCsv(extension)) return ReadCsv(path, options.rate);
#ifdef MODHOST_NATIVE_FEATURES
  if (IsEdf(extension)) return ReadEdf(path);
  if (extension == ".wav") return ReadWav(path);
#endif
  throw CliError(path + ": unknown recording format \"" + extension + "\" (modhost reads " +
                 kReadable + ")");
}

std::string RecordingFormatName(const std::string& path) {
  const std::string extension = Extension(path);
  if (IsCsv(extension)) return "CSV";
#ifdef MODHOST_NATIVE_FEATURES
  if (IsEdf(extension)) {
    const EdfHeader header = ReadEdfHeader(path);
    std::string name = header.bdf ? "BDF" : "EDF";
    if (header.plus) name += header.discontinuous ? "+D (discontinuous)" : "+C";
    return name;
  }
  if (extension == ".wav") return "WAV";
#endif
  return extension;
}

OutputFormat OutputFormatOf(const std::string& path) {
  const std::string extension = Extension(path);
  if (extension == ".csv") return OutputFormat::Csv;
#ifdef MODHOST_NATIVE_FEATURES
  if (extension == ".edf") return OutputFormat::Edf;
  if (extension == ".wav") return OutputFormat::Wav;
#endif
  throw CliError(path + ": unknown output format \"" + extension + "\" (modhost writes " +
                 kWritable + ")");
}

}  // namespace modhost
