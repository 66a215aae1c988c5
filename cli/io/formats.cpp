#include "io/formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli_error.h"
#include "io/csv_format.h"

namespace modhost {

namespace {

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

Recording ReadRecording(const std::string& path, const ReadOptions& options) {
  const std::string extension = Extension(path);
  if (extension == ".csv" || extension == ".txt") return ReadCsv(path, options.rate);
  throw CliError(path + ": unknown recording format \"" + extension + "\" (modhost reads .csv)");
}

OutputFormat OutputFormatOf(const std::string& path) {
  const std::string extension = Extension(path);
  if (extension == ".csv") return OutputFormat::Csv;
  throw CliError(path + ": unknown output format \"" + extension + "\" (modhost writes .csv)");
}

void WriteRecording(const Recording& recording, OutputFormat format, const std::string& path) {
  switch (format) {
    case OutputFormat::Csv:
      WriteCsv(recording, path);
      return;
  }
}

}  // namespace modhost
