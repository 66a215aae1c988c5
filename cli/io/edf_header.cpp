#include "io/edf_header.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "cli_error.h"
#include "count_text.h"
#include "io/number_text.h"

namespace modhost {

namespace {

// The signal fields in their stored order: where each lies in a signal record, and its width.
struct SignalField {
  size_t offset;
  size_t width;
};
constexpr SignalField kSignalFields[] = {
    {offsetof(EdfSignalHeader, label), sizeof EdfSignalHeader::label},
    {offsetof(EdfSignalHeader, transducer), sizeof EdfSignalHeader::transducer},
    {offsetof(EdfSignalHeader, physicalDimension), sizeof EdfSignalHeader::physicalDimension},
    {offsetof(EdfSignalHeader, physicalMinimum), sizeof EdfSignalHeader::physicalMinimum},
    {offsetof(EdfSignalHeader, physicalMaximum), sizeof EdfSignalHeader::physicalMaximum},
    {offsetof(EdfSignalHeader, digitalMinimum), sizeof EdfSignalHeader::digitalMinimum},
    {offsetof(EdfSignalHeader, digitalMaximum), sizeof EdfSignalHeader::digitalMaximum},
    {offsetof(EdfSignalHeader, prefiltering), sizeof EdfSignalHeader::prefiltering},
    {offsetof(EdfSignalHeader, samplesPerRecord), sizeof EdfSignalHeader::samplesPerRecord},
    {offsetof(EdfSignalHeader, reserved), sizeof EdfSignalHeader::reserved},
};

// A file's damaged header: the reason names the file and the field.
[[noreturn]] void Damaged(const std::string& path, const std::string& problem) {
  throw CliError(path + ": not a valid EDF/BDF file: " + problem);
}

class FieldReader {
 public:
  explicit FieldReader(const std::string& path) : path_(path) {}

  long long integer(const char* field, size_t width, const std::string& name) const {
    const std::string text = FieldText(field, width);
    std::optional<long long> value = ParseInteger(text);
    if (!value) Damaged(path_, name + " \"" + text + "\" is not a whole number");
    return *value;
  }
  double number(const char* field, size_t width, const std::string& name) const {
    const std::string text = FieldText(field, width);
    std::optional<double> value = ParseDouble(text);
    if (!value) Damaged(path_, name + " \"" + text + "\" is not a number");
    return *value;
  }

 private:
  const std::string& path_;
};

}  // namespace

std::string FieldText(const char* field, size_t width) {
  std::string text(field, width);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void SetField(char* field, size_t width, const std::string& text) {
  if (text.size() > width)
    throw CliError("an EDF field of " + std::to_string(width) + " characters cannot hold \"" +
                   text + "\"");
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), text.size());
}

std::vector<EdfSignalHeader> UnpackSignalHeaders(const char* fieldWise, size_t signals) {
  std::vector<EdfSignalHeader> headers(signals);
  const char* at = fieldWise;
  for (const SignalField& field : kSignalFields) {
    for (EdfSignalHeader& header : headers) {
      std::memcpy(reinterpret_cast<char*>(&header) + field.offset, at, field.width);
      at += field.width;
    }
  }
  return headers;
}

std::string PackSignalHeaders(const std::vector<EdfSignalHeader>& signals) {
  std::string packed;
  for (const SignalField& field : kSignalFields) {
    for (const EdfSignalHeader& header : signals) {
      packed.append(reinterpret_cast<const char*>(&header) + field.offset, field.width);
    }
  }
  return packed;
}

double EdfSignal::physical(int32_t digital) const {
  const double unitsPerStep =
      (physicalMaximum - physicalMinimum) / (double(digitalMaximum) - double(digitalMinimum));
  return (double(digital) - digitalMinimum) * unitsPerStep + physicalMinimum;
}

int64_t EdfHeader::recordBytes() const {
  int64_t samples = 0;
  for (const EdfSignal& signal : signals) samples += signal.samplesPerRecord;
  return samples * bytesPerSample();
}

EdfHeader ReadEdfHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CliError(path + ": cannot open: " + std::strerror(errno));
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw CliError(path + ": not a regular file");
  }
  const int64_t fileBytes = status.st_size;
  EdfFixedHeader fixed{};
  if (fileBytes < int64_t(sizeof fixed) ||
      !in.read(reinterpret_cast<char*>(&fixed), sizeof fixed)) {
    Damaged(path, "the file is shorter than the 256-byte header");
  }
  const FieldReader fields(path);
  EdfHeader header;
  if (std::memcmp(fixed.version,
                  "\xFF"
                  "BIOSEMI",
                  8) == 0) {
    header.bdf = true;
  } else if (FieldText(fixed.version) != "0") {
    Damaged(path, "the version field is neither EDF's \"0\" nor BDF's");
  }
  const std::string reserved = FieldText(fixed.reserved);
  const std::string family = header.bdf ? "BDF+" : "EDF+";
  header.plus = reserved.rfind(family, 0) == 0;
  header.discontinuous = reserved.rfind(family + "D", 0) == 0;

  const long long signals =
      fields.integer(fixed.signalCount, sizeof fixed.signalCount, "the signal count");
  // 9999 signals is what the four-character field can state.
  if (signals < 1) Damaged(path, "the header names " + std::to_string(signals) + " signals");
  header.headerBytes =
      fields.integer(fixed.headerBytes, sizeof fixed.headerBytes, "the header size");
  const int64_t expectedHeader = int64_t(sizeof(EdfFixedHeader)) * (signals + 1);
  if (header.headerBytes != expectedHeader) {
    Damaged(path, "the header size field says " + std::to_string(header.headerBytes) +
                      " bytes, but " + CountText(signals, "signal", "signals") + " take " +
                      std::to_string(expectedHeader));
  }
  if (fileBytes < expectedHeader) {
    Damaged(path, "the file (" + std::to_string(fileBytes) + " bytes) ends inside its header of " +
                      std::to_string(expectedHeader) + " bytes");
  }
  header.recordCount =
      fields.integer(fixed.recordCount, sizeof fixed.recordCount, "the record count");
  if (header.recordCount < 0) {
    Damaged(path, "the record count is " + std::to_string(header.recordCount) +
                      " (a recording that was never finished)");
  }
  header.recordSeconds =
      fields.number(fixed.recordSeconds, sizeof fixed.recordSeconds, "the record duration");
  if (!(header.recordSeconds > 0)) Damaged(path, "the record duration is not positive");

  std::string packed(size_t(signals) * sizeof(EdfSignalHeader), '\0');
  in.read(packed.data(), std::streamsize(packed.size()));
  const int32_t digitalLow = header.bdf ? -8388608 : -32768;
  const int32_t digitalHigh = header.bdf ? 8388607 : 32767;
  for (const EdfSignalHeader& raw : UnpackSignalHeaders(packed.data(), size_t(signals))) {
    EdfSignal signal;
    const std::string n = "signal " + std::to_string(header.signals.size() + 1);
    signal.label = FieldText(raw.label);
    signal.unit = FieldText(raw.physicalDimension);
    signal.annotations = signal.label == (header.bdf ? "BDF Annotations" : "EDF Annotations");
    signal.physicalMinimum =
        fields.number(raw.physicalMinimum, sizeof raw.physicalMinimum, n + " physical minimum");
    signal.physicalMaximum =
        fields.number(raw.physicalMaximum, sizeof raw.physicalMaximum, n + " physical maximum");
    const long long digitalMinimum =
        fields.integer(raw.digitalMinimum, sizeof raw.digitalMinimum, n + " digital minimum");
    const long long digitalMaximum =
        fields.integer(raw.digitalMaximum, sizeof raw.digitalMaximum, n + " digital maximum");
    const long long samples = fields.integer(raw.samplesPerRecord, sizeof raw.samplesPerRecord,
                                             n + " samples per record");
    if (digitalMinimum < digitalLow || digitalMaximum > digitalHigh ||
        digitalMinimum >= digitalMaximum) {
      Damaged(path, n + " has the digital range " + std::to_string(digitalMinimum) + ".." +
                        std::to_string(digitalMaximum));
    }
    if (!signal.annotations && signal.physicalMinimum == signal.physicalMaximum) {
      Damaged(path, n + " has equal physical minimum and maximum");
    }
    if (samples < 1) Damaged(path, n + " has " + std::to_string(samples) + " samples per record");
    signal.digitalMinimum = int32_t(digitalMinimum);
    signal.digitalMaximum = int32_t(digitalMaximum);
    signal.samplesPerRecord = int32_t(samples);
    header.signals.push_back(signal);
  }
  const int64_t dataBytes = fileBytes - header.headerBytes;
  const int64_t recordBytes = header.recordBytes();
  // Compared by division, so that no product of header numbers can overflow.
  if (header.recordCount > dataBytes / recordBytes) {
    Damaged(path, "the file is truncated: the header promises " +
                      CountText(header.recordCount, "record", "records") + " of " +
                      std::to_string(recordBytes) + " bytes, but only " +
                      std::to_string(dataBytes) + " bytes of data follow it");
  }
  const int64_t promised = header.recordCount * recordBytes;
  if (dataBytes > promised) {
    Damaged(path, "the file holds " + std::to_string(dataBytes - promised) +
                      " bytes more than its header's " +
                      CountText(header.recordCount, "record", "records") + " of " +
                      std::to_string(recordBytes) + " bytes");
  }
  return header;
}

}  // namespace modhost
