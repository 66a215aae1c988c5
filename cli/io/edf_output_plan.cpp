#include "io/edf_output_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <tuple>

#include "cli_error.h"
#include "io/number_text.h"

namespace modhost {

namespace {

constexpr int64_t kShortestRecord = 100;     // 1 ms in 10-microsecond steps
constexpr int64_t kLongestRecord = 6000000;  // 60 s
constexpr int64_t kMostSamplesPerRecord = 1000000;

// Printable ASCII of UTF-8 text: the micro sign becomes "u", other characters "?".
std::string Ascii(const std::string& utf8) {
  std::string ascii;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = utf8[i];
    if (c >= 0x20 && c < 0x7F) {
      ascii += char(c);
    } else if (c == 0xC2 && i + 1 < utf8.size() && (unsigned char)utf8[i + 1] == 0xB5) {
      ascii += 'u';
      ++i;
    } else if (c >= 0xC0 || c < 0x80) {
      ascii += '?';  // the first byte of a character, or a control character
    }
  }
  return ascii;
}

std::string Fitted(const std::string& utf8, size_t width, const std::string& what,
                   std::vector<std::string>& notes) {
  std::string ascii = Ascii(utf8);
  if (ascii.size() <= width) return ascii;
  notes.push_back(what + " \"" + utf8 + "\" is cut to \"" + ascii.substr(0, width) +
                  "\": EDF holds " + std::to_string(width) + " characters");
  return ascii.substr(0, width);
}

// The shortest text of at most 8 characters for a number at or beyond `value` in the
// direction given (down for a minimum, up for a maximum), and the number it reads as.
std::pair<std::string, double> RangeText(double value, bool down) {
  for (int digits = 8; digits >= 1; --digits) {
    const double magnitude = value == 0 ? 0 : std::floor(std::log10(std::fabs(value)));
    const double step = std::pow(10.0, magnitude - digits + 1);
    const double rounded = (down ? std::floor(value / step) : std::ceil(value / step)) * step;
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, rounded);
    std::optional<double> back = ParseDouble(text);
    if (std::string(text).size() <= 8 && back && (down ? *back <= value : *back >= value)) {
      return {text, *back};
    }
  }
  throw CliError("the value " + std::to_string(value) +
                 " is beyond what EDF's 8-character range fields hold");
}

// The record duration of n samples at the rate, in 10-microsecond steps, when it is whole and
// in the range EDF writers keep to; 0 otherwise.
int64_t WholeDuration(double rate, int64_t samples) {
  const double steps = double(samples) * 100000.0 / rate;
  const double whole = std::round(steps);
  if (std::fabs(steps - whole) > 1e-6 * whole) return 0;
  if (whole < kShortestRecord || whole > kLongestRecord) return 0;
  return int64_t(whole);
}

}  // namespace

int16_t EdfSignalPlan::digital(float value) const {
  const double fraction = (double(value) - physicalMinimum) / (physicalMaximum - physicalMinimum);
  const double steps = std::round(fraction * 65535.0) - 32768.0;
  return int16_t(std::clamp(steps, -32768.0, 32767.0));
}

int64_t EdfOutputPlan::recordsFor(size_t length) const {
  return (int64_t(length) + samplesPerRecord - 1) / samplesPerRecord;
}

std::vector<float> RecordSamples(const std::vector<float>& stretch, int64_t record,
                                 int32_t length) {
  const size_t first = size_t(record) * size_t(length);
  std::vector<float> samples(size_t(length), stretch.back());
  std::copy(stretch.begin() + long(first),
            stretch.begin() + long(std::min(stretch.size(), first + size_t(length))),
            samples.begin());
  return samples;
}

EdfOutputPlan PlanEdfOutput(const Recording& recording, const std::string& path) {
  if (recording.channels.empty()) throw CliError(path + ": no channels to write");
  const double rate = recording.channels.front().rate;
  EdfOutputPlan plan;
  for (size_t c = 0; c < recording.channels.size(); ++c) {
    const RecordingChannel& channel = recording.channels[c];
    if (channel.rate != rate)
      throw CliError(path + ": the channels of an EDF file written by modhost share one rate");
    float low = INFINITY;
    float high = -INFINITY;
    for (const RecordingStretch& stretch : recording.stretches) {
      if (stretch.samples[c].size() != stretch.samples[0].size()) {
        throw CliError(path + ": the channels differ in length");
      }
      for (float v : stretch.samples[c]) {
        if (!std::isfinite(v)) {
          throw CliError(path + ": channel \"" + channel.label + "\" holds the value " +
                         FloatText(v) + ", which EDF cannot store");
        }
        low = std::min(low, v);
        high = std::max(high, v);
      }
    }
    if (low > high) low = high = 0;
    if (low == high) {  // a constant channel still needs a range
      low -= 1;
      high += 1;
    }
    EdfSignalPlan signal;
    signal.label = Fitted(channel.label, 16, "the label", plan.notes);
    signal.unit = Fitted(channel.unit, 8, "the unit", plan.notes);
    std::tie(signal.physicalMinimumText, signal.physicalMinimum) = RangeText(low, true);
    std::tie(signal.physicalMaximumText, signal.physicalMaximum) = RangeText(high, false);
    plan.signals.push_back(signal);
  }

  size_t common = 0;
  for (const RecordingStretch& stretch : recording.stretches) {
    common = std::gcd(common, stretch.samples[0].size());
  }
  if (common == 0) throw CliError(path + ": no samples to write");
  // Among the record lengths that divide every stretch, the one whose duration is nearest 1 s.
  double best = INFINITY;
  for (size_t d = 1; d * d <= common; ++d) {
    if (common % d != 0) continue;
    for (size_t n : {d, common / d}) {
      if (int64_t(n) > kMostSamplesPerRecord) continue;
      const int64_t steps = WholeDuration(rate, int64_t(n));
      const double distance = std::fabs(std::log(double(steps) / 100000.0));
      if (steps != 0 && distance < best) {
        best = distance;
        plan.samplesPerRecord = int32_t(n);
        plan.recordTenMicroseconds = steps;
      }
    }
  }
  if (plan.samplesPerRecord == 0) {
    for (int64_t n = std::max<int64_t>(1, int64_t(std::round(rate))); n <= kMostSamplesPerRecord;
         ++n) {
      if (const int64_t steps = WholeDuration(rate, n)) {
        plan.samplesPerRecord = int32_t(n);
        plan.recordTenMicroseconds = steps;
        break;
      }
    }
    if (plan.samplesPerRecord == 0) {
      throw CliError(path + ": a rate of " + std::to_string(rate) +
                     " Hz fits no EDF record duration");
    }
    plan.notes.push_back(
        "EDF holds whole records of " + std::to_string(plan.samplesPerRecord) +
        " samples: the last record of each stretch is filled up with its last sample");
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.5f", plan.recordSeconds());
  std::string text = seconds;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  plan.recordSecondsText = text;
  return plan;
}

}  // namespace modhost
