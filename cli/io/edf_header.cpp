/*
 * Reads and checks the header of an EDF or BDF file, and converts header fields between text and
 * their fixed-width stored form. ReadEdfHeader fills one EdfHeader in steps that build on each
 * other: the format, the counts, the signals, and then checks of the annotation signal and the
 * data size. A damaged field ends the reading with a CliError that names the file. The packing
 * functions share one field table, so reading and writing follow the same order.
 */
#include "io/edf_header.h"

#include <cstring>
#include <optional>

#include "cli_error.h"
#include "count_text.h"
#include "io/edf_scale.h"
#include "io/number_text.h"
#include "io/quoted_text.h"

namespace modhost {

namespace {

// The signal fields in their stored order: where each lies in a signal record, and its width.
struct SignalField {
  size_t offset;
  size_t width;
};
// The order of the rows is the order in the file, for unpacking and packing alike. The file stores
// one field for all signals before the next field: with three signals, three labels of 16
// characters come first, then three transducers.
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

// Header text is ASCII; a byte beyond it is taken as Latin-1, so that labels are valid UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
  // The cast matters where char is signed, or bytes from 0x80 up would compare as negative. Byte
  // 0xB5 (the micro sign) becomes 0xC2 0xB5.
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += char(0xC0 | (byte >> 6));
      utf8 += char(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// Parses numeric fields and turns a failure into an error that names the field. It keeps a
// reference to the path, so the string must outlive the reader.
class FieldReader {
 public:
  explicit FieldReader(const std::string& path) : path_(path) {}

  long long integer(const char* field, size_t width, const std::string& name) const {
    const std::string text = FieldText(field, width);
    std::optional<long long> value = ParseInteger(text);
    // Damaged does not return, so the value below is present. A blank field arrives here as empty
    // text.
    if (!value) Damaged(path_, name + " " + QuotedText(text) + " is not a whole number");
    return *value;
  }
  double number(const char* field, size_t width, const std::string& name) const {
    const std::string text = FieldText(field, width);
    std::optional<double> value = ParseDouble(text);
    if (!value) Damaged(path_, name + " " + QuotedText(text) + " is not a number");
    return *value;
  }
  [[noreturn]] void damaged(const std::string& problem) const { Damaged(path_, problem); }

 private:
  const std::string& path_;
};

}  // namespace

// Takes exactly width bytes, as stored fields have no terminator. Spaces at both ends go and inner
// ones stay; a field of nothing but spaces gives an empty string.
std::string FieldText(const char* field, size_t width) {
  std::string text(field, width);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text that is too long is refused, not cut, so callers must shorten it first. In a field of
// eight, "256" is stored with five spaces after it; no terminator is written.
void SetField(char* field, size_t width, const std::string& text) {
  if (text.size() > width)
    throw CliError("an EDF field of " + std::to_string(width) + " characters cannot hold \"" +
                   text + "\"");
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), text.size());
}

// The caller must supply signals * sizeof(EdfSignalHeader) bytes. The read position runs straight
// through them, while the outer loop over fields and the inner one over signals spread the pieces
// over the structs.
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

// The inverse of UnpackSignalHeaders: the same two loops, gathering instead of spreading.
std::string PackSignalHeaders(const std::vector<EdfSignalHeader>& signals) {
  std::string packed;
  for (const SignalField& field : kSignalFields) {
    for (const EdfSignalHeader& header : signals) {
      packed.append(reinterpret_cast<const char*>(&header) + field.offset, field.width);
    }
  }
  return packed;
}

// Annotation signals count too, since they take room in the record. Two signals of 256 samples and
// an annotation signal of 20 make 532 samples, or 1064 bytes at 2 bytes each.
int64_t EdfHeader::recordBytes() const {
  int64_t samples = 0;
  for (const EdfSignal& signal : signals) samples += signal.samplesPerRecord;
  return samples * bytesPerSample();
}

// With several annotation signals the first one keeps the time; -1 means there is none.
int EdfHeader::timekeepingSignal() const {
  for (size_t s = 0; s < signals.size(); ++s) {
    if (signals[s].annotations) return int(s);
  }
  return -1;
}

namespace {

EdfFixedHeader ReadFixedHeader(const InputFile& file) {
  EdfFixedHeader fixed{};
  // Checked before the read, so that a short file is reported as a damaged header.
  if (file.size() < int64_t(sizeof fixed)) {
    Damaged(file.path(), "the file is shorter than the 256-byte header");
  }
  file.readAt(0, {reinterpret_cast<char*>(&fixed), sizeof fixed});
  return fixed;
}

// The version field tells EDF from BDF; the reserved field tells EDF+ (BDF+), continuous or not.
void ReadFormat(const std::string& path, const EdfFixedHeader& fixed, EdfHeader& header) {
  // The literal is in two pieces because B is a hexadecimal digit: written as one, the escape
  // would take it in. memcmp is used as the first byte is not text.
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
  // rfind from position 0 tests for a prefix. "EDF+C" sets plus alone, "EDF+D" sets both flags,
  // and whatever follows is ignored. The family must match the version field, so a BDF file marked
  // "EDF+C" counts as plain.
  header.plus = reserved.rfind(family, 0) == 0;
  header.discontinuous = reserved.rfind(family + "D", 0) == 0;
}

// A date or time field of three two-digit numbers joined by dots, or empty when it is not.
std::string DottedTriple(const char (&field)[8]) {
  // Checks the shape alone: "99.99.99" passes, while "1.02.2003" cut to eight characters does not.
  const std::string text(field, sizeof field);
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dot = i == 2 || i == 5;
    if (dot ? text[i] != '.' : (text[i] < '0' || text[i] > '9')) return {};
  }
  return text;
}

RecordingIdentity ReadIdentity(const EdfFixedHeader& fixed) {
  return {FieldText(fixed.patient), FieldText(fixed.recording), DottedTriple(fixed.startDate),
          DottedTriple(fixed.startTime)};
}

// The counts and sizes of the fixed header, checked against each other and the file's size.
int64_t ReadCounts(const InputFile& file, const EdfFixedHeader& fixed, EdfHeader& header) {
  // Returns the signal count, which ReadSignals uses to size its read.
  const std::string& path = file.path();
  const FieldReader fields(path);
  const long long signals =
      fields.integer(fixed.signalCount, sizeof fixed.signalCount, "the signal count");
  // 9999 signals is what the four-character field can state.
  if (signals < 1) Damaged(path, "the header names " + std::to_string(signals) + " signals");
  header.headerBytes =
      fields.integer(fixed.headerBytes, sizeof fixed.headerBytes, "the header size");
  // One block of 256 bytes for the fixed part and one for each signal: three signals need 1024. A
  // wrong signal count thus shows up as a mismatch with the size field.
  const int64_t expectedHeader = int64_t(sizeof(EdfFixedHeader)) * (signals + 1);
  if (header.headerBytes != expectedHeader) {
    Damaged(path, "the header size field says " + std::to_string(header.headerBytes) +
                      " bytes, but " + CountText(signals, "signal", "signals") + " take " +
                      std::to_string(expectedHeader));
  }
  // After this the signal headers are known to lie within the file, and the data size worked out
  // in CheckDataSize cannot be negative.
  if (file.size() < expectedHeader) {
    Damaged(path, "the file (" + std::to_string(file.size()) +
                      " bytes) ends inside its header of " + std::to_string(expectedHeader) +
                      " bytes");
  }
  header.recordCount =
      fields.integer(fixed.recordCount, sizeof fixed.recordCount, "the record count");
  if (header.recordCount < 0) {
    Damaged(path, "the record count is " + std::to_string(header.recordCount) +
                      " (a recording that was never finished)");
  }
  // Read as the number it writes, an exponent too ("5e-1" is half a second).
  header.recordSeconds =
      fields.number(fixed.recordSeconds, sizeof fixed.recordSeconds, "the record duration");
  // Written as a negation so that a duration that is not a number is refused as well.
  if (!(header.recordSeconds > 0)) Damaged(path, "the record duration is not positive");
  return signals;
}

// Needs the format flags from ReadFormat: bdf sets the annotation label and the digital limits,
// discontinuous picks the scale.
EdfSignal ReadSignal(const FieldReader& fields, const EdfSignalHeader& raw, size_t index,
                     const EdfHeader& header) {
  const std::string n = "signal " + std::to_string(index + 1);
  EdfSignal signal;
  signal.label = Latin1ToUtf8(FieldText(raw.label));
  signal.unit = Latin1ToUtf8(FieldText(raw.physicalDimension));
  signal.annotations = signal.label == (header.bdf ? "BDF Annotations" : "EDF Annotations");
  signal.physicalMinimum =
      fields.number(raw.physicalMinimum, sizeof raw.physicalMinimum, n + " physical minimum");
  signal.physicalMaximum =
      fields.number(raw.physicalMaximum, sizeof raw.physicalMaximum, n + " physical maximum");
  // Kept as long long until the checks below have passed, so that a number too large is reported
  // and not wrapped into range.
  const long long digitalMinimum =
      fields.integer(raw.digitalMinimum, sizeof raw.digitalMinimum, n + " digital minimum");
  const long long digitalMaximum =
      fields.integer(raw.digitalMaximum, sizeof raw.digitalMaximum, n + " digital maximum");
  const long long samples =
      fields.integer(raw.samplesPerRecord, sizeof raw.samplesPerRecord, n + " samples per record");
  const int32_t digitalLow = header.bdf ? -8388608 : -32768;
  const int32_t digitalHigh = header.bdf ? 8388607 : 32767;
  if (digitalMinimum < digitalLow || digitalMaximum > digitalHigh ||
      digitalMinimum >= digitalMaximum) {
    fields.damaged(n + " has the digital range " + std::to_string(digitalMinimum) + ".." +
                   std::to_string(digitalMaximum));
  }
  // Equal ends would leave the scale no span. A minimum above the maximum passes, and annotation
  // signals are exempt because their bytes are text.
  if (!signal.annotations && signal.physicalMinimum == signal.physicalMaximum) {
    fields.damaged(n + " has equal physical minimum and maximum");
  }
  // At least one sample in each signal also keeps the record size above zero, which CheckDataSize
  // divides by.
  if (samples < 1) fields.damaged(n + " has " + std::to_string(samples) + " samples per record");
  signal.digitalMinimum = int32_t(digitalMinimum);
  signal.digitalMaximum = int32_t(digitalMaximum);
  signal.samplesPerRecord = int32_t(samples);
  // The two readers compute values differently: continuous files go through edflib, whose scale is
  // worked out here from the field texts, and discontinuous ones use the scale from SpanScale.
  signal.scale = header.discontinuous
                     ? SpanScale(signal)
                     : EdflibScale(FieldText(raw.physicalMinimum), FieldText(raw.physicalMaximum),
                                   signal.digitalMinimum, signal.digitalMaximum);
  return signal;
}

// Must follow ReadCounts, which ties the signal count to the size of the file before memory is
// taken for it.
void ReadSignals(const InputFile& file, size_t signals, EdfHeader& header) {
  std::string packed(signals * sizeof(EdfSignalHeader), '\0');
  file.readAt(int64_t(sizeof(EdfFixedHeader)), packed);
  const FieldReader fields(file.path());
  for (const EdfSignalHeader& raw : UnpackSignalHeaders(packed.data(), signals)) {
    // The size before the push is the index of the signal being read, used to number it in
    // messages.
    header.signals.push_back(ReadSignal(fields, raw, header.signals.size(), header));
  }
}

// EDF+ keeps time in an annotation signal. A continuous file marked EDF+ without one is read as
// plain EDF; a discontinuous one cannot be placed in time without it.
void CheckTimekeeping(const std::string& path, EdfHeader& header) {
  // Runs after ReadSignals, as it looks for the annotation label among the signals read.
  if (!header.plus || header.timekeepingSignal() >= 0) return;
  const std::string family = header.bdf ? "BDF" : "EDF";
  const std::string marked = family + (header.discontinuous ? "+D" : "+C");
  if (header.discontinuous) {
    Damaged(path, "the reserved field says " + marked +
                      ", and a discontinuous file needs an annotation signal (\"" + family +
                      " Annotations\"), but none of its " + std::to_string(header.signals.size()) +
                      " signals is one");
  }
  // Clearing the flag makes the rest of the program see a plain file, and the note tells the user
  // why.
  header.plus = false;
  header.notes.push_back("the header says " + marked + " but holds no \"" + family +
                         " Annotations\" signal: read as plain " + family +
                         ", one stretch from 0 s");
}

void CheckDataSize(const std::string& path, int64_t fileBytes, const EdfHeader& header) {
  const int64_t dataBytes = fileBytes - header.headerBytes;
  const int64_t recordBytes = header.recordBytes();
  // Compared by division, so that no product of header numbers can overflow.
  if (header.recordCount > dataBytes / recordBytes) {
    Damaged(path, "the file is truncated: the header promises " +
                      CountText(header.recordCount, "record", "records") + " of " +
                      std::to_string(recordBytes) + " bytes, but only " +
                      std::to_string(dataBytes) + " bytes of data follow it");
  }
  // The check above keeps this product at or below dataBytes, so it cannot overflow.
  const int64_t promised = header.recordCount * recordBytes;
  if (dataBytes > promised) {
    Damaged(path, "the file holds " + std::to_string(dataBytes - promised) +
                      " bytes more than its header's " +
                      CountText(header.recordCount, "record", "records") + " of " +
                      std::to_string(recordBytes) + " bytes");
  }
}

}  // namespace

// The order matters: ReadCounts and ReadSignals rely on what the steps before them have checked or
// set, and the last two checks need the full list of signals.
EdfHeader ReadEdfHeader(const InputFile& file) {
  const EdfFixedHeader fixed = ReadFixedHeader(file);
  EdfHeader header;
  ReadFormat(file.path(), fixed, header);
  header.identity = ReadIdentity(fixed);
  const int64_t signals = ReadCounts(file, fixed, header);
  ReadSignals(file, size_t(signals), header);
  CheckTimekeeping(file.path(), header);
  CheckDataSize(file.path(), file.size(), header);
  return header;
}

// Opens the file just for this call; the returned header holds no tie to it.
EdfHeader ReadEdfHeader(const std::string& path) {
  const InputFile file(path);
  return ReadEdfHeader(file);
}

}  // namespace modhost
