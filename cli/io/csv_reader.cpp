// Reads a CSV recording; every damaged row is refused with its line and column.
#include <fstream>
#include <sstream>

#include "cli_error.h"
#include "count_text.h"
#include "io/csv_format.h"
#include "io/number_text.h"
#include "io/text_file.h"

namespace modhost {

namespace {

// The cells of one line, split at commas outside double quotes ("" inside quotes is a quote).
std::vector<std::string> Cells(const std::string& line) {
  // One cell exists from the start, so an empty line gives one empty cell, and "1,,2" gives three
  // with the middle one empty.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      // A quote opens quoting anywhere in a cell, not only at its start; one left open runs to the
      // end of the line, commas included.
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool Blank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "EMG (mV)" gives the label "EMG" and the unit "mV"; a cell without parentheses has no unit.
RecordingChannel ChannelOf(const std::string& cell, double rate) {
  RecordingChannel channel;
  channel.rate = rate;
  std::string text = Trim(cell);
  // The last " (" counts, so "EMG (left) (mV)" gives the label "EMG (left)" and the unit "mV".
  size_t open = text.rfind(" (");
  if (!text.empty() && text.back() == ')' && open != std::string::npos) {
    channel.label = Trim(text.substr(0, open));
    // For "EMG (mV)" open is 3 and the size is 8: the unit starts at 5 and is 8 - 3 - 3 = 2
    // characters long, which leaves out the closing parenthesis.
    channel.unit = Trim(text.substr(open + 2, text.size() - open - 3));
  } else {
    channel.label = text;
  }
  return channel;
}

}  // namespace

Recording ReadCsv(const std::string& path, double rate) {
  // Written as a negation so that a NaN rate is refused along with zero and negative ones.
  if (!(rate > 0)) throw CliError(path + ": a CSV recording needs a sample rate (--rate HZ)");
  std::istringstream text(ReadTextFile(path));
  Recording recording;
  std::string line;
  size_t lineNumber = 0;
  while (std::getline(text, line)) {
    ++lineNumber;
    if (!Blank(line)) break;
  }
  if (Blank(line)) throw CliError(path + ": the file is empty; a header row of names comes first");
  for (const std::string& cell : Cells(line)) recording.channels.push_back(ChannelOf(cell, rate));
  const size_t width = recording.channels.size();

  // A stretch is opened by a row, not by a blank line, so several blank lines together make one
  // gap, and blank lines after the header or at the end add no empty stretch.
  bool newStretch = true;
  while (std::getline(text, line)) {
    ++lineNumber;
    if (Blank(line)) {
      newStretch = true;
      continue;
    }
    std::vector<std::string> cells = Cells(line);
    if (cells.size() != width) {
      throw CliError(path + " line " + std::to_string(lineNumber) + ": " +
                     CountText(cells.size(), "value", "values") + " where the header names " +
                     CountText(width, "channel", "channels"));
    }
    if (newStretch) {
      RecordingStretch stretch;
      if (!recording.stretches.empty()) {
        // CSV does not say how long a gap was; the next stretch starts one sample later.
        const RecordingStretch& last = recording.stretches.back();
        // With 500 rows at 1000 Hz from onset 0, the last sample lies at 0.499 s and the next
        // stretch starts at 501 / 1000 = 0.501 s, which skips the place at 0.500 s. Channel 0 can
        // stand for the whole stretch because each row adds one value to every channel, and Cells
        // gives at least one.
        stretch.onset = last.onset + double(last.samples[0].size() + 1) / rate;
      }
      stretch.samples.resize(width);
      recording.stretches.push_back(std::move(stretch));
      newStretch = false;
    }
    RecordingStretch& stretch = recording.stretches.back();
    for (size_t c = 0; c < width; ++c) {
      std::optional<float> value = ParseFloat(cells[c]);
      if (!value) {
        throw CliError(path + " line " + std::to_string(lineNumber) + ", column " +
                       std::to_string(c + 1) + ": \"" + Trim(cells[c]) +
                       "\" is not a number (or is beyond the range of a float)");
      }
      stretch.samples[c].push_back(*value);
    }
  }
  if (recording.stretches.empty()) throw CliError(path + ": the file holds no samples");
  return recording;
}

}  // namespace modhost
