// EDF+D and BDF+D: records placed in time by the onset of their time-keeping annotation (the
// first annotation of the record's first annotation signal).
#include <cmath>
#include <cstring>
#include <fstream>

#include "cli_error.h"
#include "io/edf_formats.h"
#include "io/number_text.h"

namespace modhost {

namespace {

// A signed little-endian sample of 2 or 3 bytes.
int32_t Sample(const unsigned char* bytes, int width) {
  uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
  if (width == 3) value |= uint32_t(bytes[2]) << 16;
  const uint32_t sign = 1u << (width * 8 - 1);
  return int32_t(value ^ sign) - int32_t(sign);
}

// The onset, in seconds, that the record's time-keeping annotation gives: the annotation list
// begins "+onset" (or "-onset"), ended by byte 20 (or 21 before a duration).
double RecordOnset(const std::string& path, int64_t record, const char* bytes, size_t size) {
  const std::string where = path + ": record " + std::to_string(record + 1) + ": ";
  const std::string list(bytes, size);
  if (list.empty() || (list[0] != '+' && list[0] != '-')) {
    throw CliError(where + "the time-keeping annotation is missing (no onset at its start)");
  }
  const size_t end = list.find_first_of("\x14\x15");
  if (end == std::string::npos) throw CliError(where + "the time-keeping annotation is not ended");
  const std::string text = list.substr(0, end);
  std::optional<double> onset = ParseDouble(text);
  if (!onset) throw CliError(where + "the onset \"" + text + "\" is not a number");
  return *onset;
}

}  // namespace

Recording ReadDiscontinuousEdf(const std::string& path, const EdfHeader& header) {
  Recording recording;
  std::vector<size_t> channelOf(header.signals.size(), SIZE_MAX);
  int annotations = -1;
  for (size_t s = 0; s < header.signals.size(); ++s) {
    const EdfSignal& signal = header.signals[s];
    if (signal.annotations) {
      if (annotations < 0) annotations = int(s);
      continue;
    }
    channelOf[s] = recording.channels.size();
    recording.channels.push_back(
        {signal.label, signal.unit, double(signal.samplesPerRecord) / header.recordSeconds});
  }
  if (annotations < 0) {
    throw CliError(path + ": a discontinuous file needs an annotation signal, and this has none");
  }

  std::ifstream in(path, std::ios::binary);
  in.seekg(header.headerBytes);
  std::vector<char> record(size_t(header.recordBytes()));
  const int width = header.bytesPerSample();
  // Onsets are written to a tenth of a microsecond or so; closer than this they are the same.
  const double tolerance = 1e-6 * std::max(1.0, header.recordSeconds);
  // Where each signal's samples begin in a record.
  std::vector<size_t> starts;
  size_t at = 0;
  for (const EdfSignal& signal : header.signals) {
    starts.push_back(at);
    at += size_t(signal.samplesPerRecord) * size_t(width);
  }
  double expected = 0;
  for (int64_t r = 0; r < header.recordCount; ++r) {
    if (!in.read(record.data(), std::streamsize(record.size()))) {
      throw CliError(path + ": cannot read record " + std::to_string(r + 1));
    }
    const EdfSignal& annotationSignal = header.signals[size_t(annotations)];
    const double onset = RecordOnset(path, r, record.data() + starts[size_t(annotations)],
                                     size_t(annotationSignal.samplesPerRecord) * size_t(width));
    if (r > 0 && onset < expected - tolerance) {
      throw CliError(path + ": record " + std::to_string(r + 1) + " begins at " +
                     std::to_string(onset) + " s, before the record before it ends (" +
                     std::to_string(expected) + " s)");
    }
    if (r == 0 || onset > expected + tolerance) {
      recording.stretches.push_back(
          {onset, std::vector<std::vector<float>>(recording.channels.size())});
    }
    RecordingStretch& stretch = recording.stretches.back();
    for (size_t s = 0; s < header.signals.size(); ++s) {
      if (channelOf[s] == SIZE_MAX) continue;
      const EdfSignal& signal = header.signals[s];
      std::vector<float>& samples = stretch.samples[channelOf[s]];
      const auto* bytes = reinterpret_cast<const unsigned char*>(record.data() + starts[s]);
      for (int32_t i = 0; i < signal.samplesPerRecord; ++i) {
        samples.push_back(float(signal.physical(Sample(bytes + size_t(i) * size_t(width), width))));
      }
    }
    expected = onset + header.recordSeconds;
  }
  return recording;
}

Recording ReadEdf(const std::string& path) {
  const EdfHeader header = ReadEdfHeader(path);
  return header.discontinuous ? ReadDiscontinuousEdf(path, header) : ReadContinuousEdf(path);
}

}  // namespace modhost
