// The header of EDF and BDF files (EDF+ and BDF+ too): a fixed record of ASCII fields, then one
// record per signal, stored field by field (every signal's label, then every signal's
// transducer, ...). Both records are structs whose byte positions are asserted; a signal field
// of signal i sits at 256 + signals x (the field's offset) + i x (the field's width).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "io/recording.h"

namespace modhost {

struct EdfFixedHeader {
  char version[8];  // "0" for EDF, byte 0xFF then "BIOSEMI" for BDF
  char patient[80];
  char recording[80];
  char startDate[8];  // dd.mm.yy
  char startTime[8];  // hh.mm.ss
  char headerBytes[8];
  char reserved[44];  // "EDF+C", "EDF+D", "BDF+C", "BDF+D" or empty
  char recordCount[8];
  char recordSeconds[8];
  char signalCount[4];
};
static_assert(offsetof(EdfFixedHeader, version) == 0);
static_assert(offsetof(EdfFixedHeader, patient) == 8);
static_assert(offsetof(EdfFixedHeader, recording) == 88);
static_assert(offsetof(EdfFixedHeader, startDate) == 168);
static_assert(offsetof(EdfFixedHeader, startTime) == 176);
static_assert(offsetof(EdfFixedHeader, headerBytes) == 184);
static_assert(offsetof(EdfFixedHeader, reserved) == 192);
static_assert(offsetof(EdfFixedHeader, recordCount) == 236);
static_assert(offsetof(EdfFixedHeader, recordSeconds) == 244);
static_assert(offsetof(EdfFixedHeader, signalCount) == 252);
static_assert(sizeof(EdfFixedHeader) == 256);

struct EdfSignalHeader {
  char label[16];
  char transducer[80];
  char physicalDimension[8];
  char physicalMinimum[8];
  char physicalMaximum[8];
  char digitalMinimum[8];
  char digitalMaximum[8];
  char prefiltering[80];
  char samplesPerRecord[8];
  char reserved[32];
};
static_assert(offsetof(EdfSignalHeader, label) == 0);
static_assert(offsetof(EdfSignalHeader, transducer) == 16);
static_assert(offsetof(EdfSignalHeader, physicalDimension) == 96);
static_assert(offsetof(EdfSignalHeader, physicalMinimum) == 104);
static_assert(offsetof(EdfSignalHeader, physicalMaximum) == 112);
static_assert(offsetof(EdfSignalHeader, digitalMinimum) == 120);
static_assert(offsetof(EdfSignalHeader, digitalMaximum) == 128);
static_assert(offsetof(EdfSignalHeader, prefiltering) == 136);
static_assert(offsetof(EdfSignalHeader, samplesPerRecord) == 216);
static_assert(offsetof(EdfSignalHeader, reserved) == 224);
static_assert(sizeof(EdfSignalHeader) == 256);

// Reads the signal records stored field by field after the fixed header, and writes them so.
std::vector<EdfSignalHeader> UnpackSignalHeaders(const char* fieldWise, size_t signals);
std::string PackSignalHeaders(const std::vector<EdfSignalHeader>& signals);

// The physical value of a digital sample: float(gain x (digital + shift) + base), computed in
// double in that order, so that the same file gives the same bits on every path.
struct EdfScale {
  double gain = 1;
  double shift = 0;
  double base = -0.0;  // adding -0.0 changes no value, not even the sign of a zero
};

// One signal as the header describes it.
struct EdfSignal {
  std::string label;  // UTF-8 (bytes beyond ASCII are taken as Latin-1)
  std::string unit;   // UTF-8, as the label
  double physicalMinimum = 0;
  double physicalMaximum = 0;
  int32_t digitalMinimum = 0;
  int32_t digitalMaximum = 0;
  int32_t samplesPerRecord = 0;
  bool annotations = false;  // an "EDF Annotations" or "BDF Annotations" signal
  EdfScale scale;
};

struct EdfHeader {
  bool bdf = false;            // 24-bit samples, else 16-bit
  bool plus = false;           // EDF+ or BDF+ with an annotation signal
  bool discontinuous = false;  // marked EDF+D or BDF+D
  int64_t headerBytes = 0;
  int64_t recordCount = 0;
  double recordSeconds = 0;
  std::vector<EdfSignal> signals;
  RecordingIdentity identity;
  std::vector<std::string> notes;  // how the header was read where it is not as marked

  int bytesPerSample() const { return bdf ? 3 : 2; }
  int64_t recordBytes() const;
  // The first annotation signal, which holds the time-keeping annotations; -1 when none.
  int timekeepingSignal() const;
};

// Parses and checks the header of an EDF or BDF file: every number field is a number, the sizes
// agree with each other and with the file's size. Throws CliError naming the file, the field
// and the problem.
EdfHeader ReadEdfHeader(const InputFile& file);
EdfHeader ReadEdfHeader(const std::string& path);

// A field's text with the spaces around it taken off.
std::string FieldText(const char* field, size_t width);
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// Writes text into a field, left-aligned and padded with spaces; the text must fit.
void SetField(char* field, size_t width, const std::string& text);
template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
  SetField(field, N, text);
}

}  // namespace modhost
