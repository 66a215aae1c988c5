// Writes a CSV recording: the header, then one row per sample, a blank line between stretches.
#include <cstdio>
#include <string>

#include "cli_error.h"
#include "io/csv_format.h"
#include "io/number_text.h"
#include "io/output_stream.h"

namespace modhost {

namespace {

std::string HeaderCell(const RecordingChannel& channel) {
  std::string text =
      channel.unit.empty() ? channel.label : channel.label + " (" + channel.unit + ")";
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

void WriteCsv(const Recording& recording, const std::string& path) {
  for (const RecordingChannel& channel : recording.channels) {
    if (channel.rate != recording.channels.front().rate) {
      throw CliError(path + ": the channels of a CSV file share one sample rate");
    }
  }
  OutputStream out(path);
  for (size_t c = 0; c < recording.channels.size(); ++c) {
    out.write((c ? "," : "") + HeaderCell(recording.channels[c]));
  }
  out.write("\n");
  for (size_t s = 0; s < recording.stretches.size(); ++s) {
    const RecordingStretch& stretch = recording.stretches[s];
    if (s > 0) out.write("\n");
    const size_t length = stretch.samples.empty() ? 0 : stretch.samples[0].size();
    for (const std::vector<float>& channel : stretch.samples) {
      if (channel.size() != length) throw CliError(path + ": the channels differ in length");
    }
    std::string row;
    for (size_t i = 0; i < length; ++i) {
      row.clear();
      for (size_t c = 0; c < stretch.samples.size(); ++c) {
        if (c) row += ',';
        row += FloatText(stretch.samples[c][i]);
      }
      row += '\n';
      out.write(row);
    }
  }
  out.close();
}

}  // namespace modhost
