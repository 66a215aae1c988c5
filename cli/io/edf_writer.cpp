// EDF+ files of a recording: one stretch through edflib as EDF+C; several stretches as EDF+D,
// written here, each record placed by its time-keeping annotation.
#include <edflib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli_error.h"
#include "io/edf_formats.h"
#include "io/edf_header.h"
#include "io/edf_output_plan.h"
#include "io/output_stream.h"

namespace modhost {

namespace {

// The file open for writing through edflib, closed (and so finished) however writing ends.
class EdflibWriter {
 public:
  EdflibWriter(const std::string& path, int signals)
      : path_(path),
        handle_(edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, signals)) {
    if (handle_ < 0)
      throw CliError(path + ": edflib cannot create the file (error " + std::to_string(handle_) +
                     ")");
  }
  ~EdflibWriter() {
    if (handle_ >= 0) edfclose_file(handle_);
  }
  EdflibWriter(const EdflibWriter&) = delete;
  EdflibWriter& operator=(const EdflibWriter&) = delete;

  void check(int result, const std::string& what) const {
    if (result != 0) throw CliError(path_ + ": edflib cannot " + what);
  }
  int handle() const { return handle_; }
  void close() {
    const int result = edfclose_file(handle_);
    handle_ = -1;
    check(result, "finish the file");
  }

 private:
  std::string path_;
  int handle_;
};

void WriteContinuous(const Recording& recording, const EdfOutputPlan& plan,
                     const std::string& path) {
  EdflibWriter file(path, int(plan.signals.size()));
  const int h = file.handle();
  file.check(edf_set_datarecord_duration(h, int(plan.recordTenMicroseconds)),
             "set the record duration");
  file.check(edf_set_startdatetime(h, 1985, 1, 1, 0, 0, 0), "set the start time");
  for (size_t s = 0; s < plan.signals.size(); ++s) {
    const EdfSignalPlan& signal = plan.signals[s];
    const int n = int(s);
    file.check(edf_set_samplefrequency(h, n, plan.samplesPerRecord), "set the samples per record");
    file.check(edf_set_physical_minimum(h, n, signal.physicalMinimum), "set the physical minimum");
    file.check(edf_set_physical_maximum(h, n, signal.physicalMaximum), "set the physical maximum");
    file.check(edf_set_digital_minimum(h, n, -32768), "set the digital minimum");
    file.check(edf_set_digital_maximum(h, n, 32767), "set the digital maximum");
    file.check(edf_set_label(h, n, signal.label.c_str()), "set a label");
    file.check(edf_set_physical_dimension(h, n, signal.unit.c_str()), "set a unit");
  }
  const RecordingStretch& stretch = recording.stretches.front();
  std::vector<short> digital(size_t(plan.samplesPerRecord));
  for (int64_t r = 0; r < plan.recordsFor(stretch.samples[0].size()); ++r) {
    for (size_t s = 0; s < plan.signals.size(); ++s) {
      const std::vector<float> samples =
          RecordSamples(stretch.samples[s], r, plan.samplesPerRecord);
      for (size_t i = 0; i < samples.size(); ++i) digital[i] = plan.signals[s].digital(samples[i]);
      file.check(edfwrite_digital_short_samples(h, digital.data()), "write a record");
    }
  }
  file.close();
}

// The time-keeping annotation of a record that begins at onset seconds.
std::string TimeKeeping(double onset) {
  char text[64];
  std::snprintf(text, sizeof text, "+%.7f", onset);
  std::string list = text;
  list.erase(list.find_last_not_of('0') + 1);
  if (list.back() == '.') list.pop_back();
  return list + "\x14\x14" + std::string(1, '\0');
}

void WriteDiscontinuous(const Recording& recording, const EdfOutputPlan& plan,
                        const std::string& path) {
  int64_t records = 0;
  size_t longestList = 0;
  double previousEnd = -INFINITY;
  for (const RecordingStretch& stretch : recording.stretches) {
    const int64_t count = plan.recordsFor(stretch.samples[0].size());
    if (stretch.onset < previousEnd - 1e-9) {
      throw CliError(path + ": the stretch at " + std::to_string(stretch.onset) +
                     " s would overlap the one before it, whose last record is filled up");
    }
    previousEnd = stretch.onset + double(count) * plan.recordSeconds();
    records += count;
    longestList = std::max(longestList, TimeKeeping(previousEnd).size());
  }
  const int32_t annotationSamples = int32_t((longestList + 1) / 2 + 4);

  EdfFixedHeader fixed{};
  const size_t signals = plan.signals.size() + 1;
  SetField(fixed.version, "0");
  SetField(fixed.patient, "X X X X");
  SetField(fixed.recording, "Startdate 01-JAN-1985 X X X");
  SetField(fixed.startDate, "01.01.85");
  SetField(fixed.startTime, "00.00.00");
  SetField(fixed.headerBytes, std::to_string(256 * (signals + 1)));
  SetField(fixed.reserved, "EDF+D");
  SetField(fixed.recordCount, std::to_string(records));
  SetField(fixed.recordSeconds, plan.recordSecondsText);
  SetField(fixed.signalCount, std::to_string(signals));
  std::vector<EdfSignalHeader> headers(signals);
  for (size_t s = 0; s < signals; ++s) {
    EdfSignalHeader& header = headers[s];
    const bool annotation = s == plan.signals.size();
    SetField(header.label, annotation ? "EDF Annotations" : plan.signals[s].label);
    SetField(header.transducer, "");
    SetField(header.physicalDimension, annotation ? "" : plan.signals[s].unit);
    SetField(header.physicalMinimum, annotation ? "-1" : plan.signals[s].physicalMinimumText);
    SetField(header.physicalMaximum, annotation ? "1" : plan.signals[s].physicalMaximumText);
    SetField(header.digitalMinimum, "-32768");
    SetField(header.digitalMaximum, "32767");
    SetField(header.prefiltering, "");
    SetField(header.samplesPerRecord,
             std::to_string(annotation ? annotationSamples : plan.samplesPerRecord));
    SetField(header.reserved, "");
  }
  OutputStream out(path);
  out.write(std::string_view(reinterpret_cast<const char*>(&fixed), sizeof fixed));
  out.write(PackSignalHeaders(headers));

  std::string record;
  for (const RecordingStretch& stretch : recording.stretches) {
    for (int64_t r = 0; r < plan.recordsFor(stretch.samples[0].size()); ++r) {
      record.clear();
      for (size_t s = 0; s < plan.signals.size(); ++s) {
        for (float v : RecordSamples(stretch.samples[s], r, plan.samplesPerRecord)) {
          const uint16_t d = uint16_t(plan.signals[s].digital(v));
          record += char(d & 0xFF);
          record += char(d >> 8);
        }
      }
      std::string list = TimeKeeping(stretch.onset + double(r) * plan.recordSeconds());
      list.resize(size_t(annotationSamples) * 2, '\0');
      out.write(record + list);
    }
  }
  out.close();
}

}  // namespace

std::vector<std::string> WriteEdf(const Recording& recording, const std::string& path) {
  const EdfOutputPlan plan = PlanEdfOutput(recording, path);
  if (recording.stretches.size() == 1) {
    WriteContinuous(recording, plan, path);
  } else {
    WriteDiscontinuous(recording, plan, path);
  }
  return plan.notes;
}

}  // namespace modhost
