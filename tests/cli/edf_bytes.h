// EDF files built in the test, field by field from text, so that the readers are checked
// against files that modhost's writer did not make, and damaged ones can be made at will.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestSignal {
  std::string label;
  std::string unit;
  std::string physicalMinimum = "-100";
  std::string physicalMaximum = "100";
  std::string digitalMinimum = "-32768";
  std::string digitalMaximum = "32767";
  std::string samplesPerRecord;
};

struct TestEdf {
  std::string version = "0";
  std::string reserved;
  std::string recordCount;  // empty: the number of records given
  std::string recordSeconds = "1";
  std::string headerBytes;  // empty: the right size
  std::string signalCount;  // empty: the number of signals given
  std::vector<TestSignal> signals;
  std::vector<std::string> records;  // the bytes of each data record

  static std::string Field(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    return field + std::string(width - field.size(), ' ');
  }

  std::string bytes() const {
    const size_t n = signals.size();
    std::string out =
        Field(version, 8) + Field("X X X X", 80) + Field("Startdate 01-JAN-2020 X X X", 80) +
        Field("01.01.20", 8) + Field("00.00.00", 8) +
        Field(headerBytes.empty() ? std::to_string(256 * (n + 1)) : headerBytes, 8) +
        Field(reserved, 44) +
        Field(recordCount.empty() ? std::to_string(records.size()) : recordCount, 8) +
        Field(recordSeconds, 8) + Field(signalCount.empty() ? std::to_string(n) : signalCount, 4);
    for (const auto& s : signals) out += Field(s.label, 16);
    for (size_t i = 0; i < n; ++i) out += Field("", 80);
    for (const auto& s : signals) out += Field(s.unit, 8);
    for (const auto& s : signals) out += Field(s.physicalMinimum, 8);
    for (const auto& s : signals) out += Field(s.physicalMaximum, 8);
    for (const auto& s : signals) out += Field(s.digitalMinimum, 8);
    for (const auto& s : signals) out += Field(s.digitalMaximum, 8);
    for (size_t i = 0; i < n; ++i) out += Field("", 80);
    for (const auto& s : signals) out += Field(s.samplesPerRecord, 8);
    for (size_t i = 0; i < n; ++i) out += Field("", 32);
    for (const std::string& record : records) out += record;
    return out;
  }
};

// Little-endian 16-bit samples.
inline std::string Int16s(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  }
  return bytes;
}

// A time-keeping annotation list of `bytes` bytes: "+onset" 20 20 0, padded with zeros.
inline std::string Tal(const std::string& onset, size_t bytes) {
  std::string list = onset + "\x14\x14" + std::string(1, '\0');
  list.resize(bytes, '\0');
  return list;
}
