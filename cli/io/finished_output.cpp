/*
 * Decides from a file's size and a few of its bytes, or from its header, whether an output was
 * written to its end. WhyNotWhole asks for the size first, so a missing file gets the system's
 * message, then hands over to the check for the path's format. Each check answers a reason, or
 * nullopt when it finds none.
 */
#include "io/finished_output.h"

#include <endian.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cli_error.h"
#include "io/formats.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "io/edf_header.h"
#endif

namespace modhost {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> WhyCsvNotWhole(const std::string& path, uintmax_t size) {
  if (size == 0) return "it is empty";
  std::ifstream in(path, std::ios::binary);
  char last = 0;
  // Size 0 is answered above, so there is a last byte to step back to; a file that did not open
  // fails here too.
  if (!in.seekg(-1, std::ios::end) || !in.get(last)) return "it cannot be read";
  if (last != '\n') return "its last line is cut short";
  return std::nullopt;
}

#ifdef MODHOST_NATIVE_FEATURES
// The RIFF header's first fields: the bytes after the size field, then "WAVE".
struct RiffStart {
  char riff[4];
  uint32_t riffBytes;
  char wave[4];
};
// The struct is filled straight from the file's bytes, so padding would shift its fields.
static_assert(offsetof(RiffStart, riffBytes) == 4);
static_assert(offsetof(RiffStart, wave) == 8);
static_assert(sizeof(RiffStart) == 12);

std::optional<std::string> WhyWavNotWhole(const std::string& path, uintmax_t size) {
  RiffStart start{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&start), sizeof start)) return "it is cut short";
  if (std::memcmp(start.riff, "RIFF", 4) != 0 || std::memcmp(start.wave, "WAVE", 4) != 0) {
    return "it is not a WAV file";
  }
  // The field leaves out the first 8 bytes: 1036 fits a file of 1044. Widening before adding keeps
  // a value near 2^32 from wrapping.
  if (uintmax_t(le32toh(start.riffBytes)) + 8 != size) {
    return "its size is not the one its header gives";
  }
  return std::nullopt;
}

std::optional<std::string> WhyEdfNotWhole(const std::string& path) {
  try {
    ReadEdfHeader(path);
  } catch (const CliError& error) {
    // The reason without the file's name, which the note gives.
    std::string reason = error.what();
    // The 2 is for ": "; a message without that prefix stays whole.
    if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
    return reason;
  }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<std::string> WhyNotWhole(const std::string& path) {
  std::error_code failed;
  const uintmax_t size = fs::file_size(path, failed);
  if (failed) return failed.message();
  // OutputFormatOf's CliError for an extension modhost does not write passes through to the
  // caller.
  switch (OutputFormatOf(path)) {
    case OutputFormat::Csv:
      return WhyCsvNotWhole(path, size);
#ifdef MODHOST_NATIVE_FEATURES
    case OutputFormat::Edf:
      return WhyEdfNotWhole(path);
    case OutputFormat::Wav:
      return WhyWavNotWhole(path, size);
#endif
  }
  return std::nullopt;
}

}  // namespace modhost
