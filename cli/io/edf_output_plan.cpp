/*
 * Turns a recording's rate, stretch lengths, labels and identification into the texts and numbers
 * of an EDF+ file, keeping the parsed or exact value of a text beside it so that header and data
 * agree. PlanEdfRecords makes the rate a whole-number fraction and searches for a record length
 * whose duration fits 8 characters, falling back to a rounded one. PlanEdfSignals settles the
 * labels and units; setRange must then fix the physical range before encode or digital scales
 * samples by it. EdfIdentity builds the identification fields, whose date and time have the shape
 * MovedStart expects. EdfOnsetSteps gives the 100 ns steps that TimeKeeping writes as text.
 */
#include "io/edf_output_plan.h"

#include <emmintrin.h>
#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <sstream>
#include <tuple>

#include "cli_error.h"
#include "io/number_text.h"

namespace modhost {

namespace {

// Seven digits, so the count fits the header's 8-character field as well as int32_t.
constexpr int64_t kMostSamplesPerRecord = 1000000;
constexpr double kLatestOnset = 1e11;  // seconds; its steps of 100 ns fit 64 bits with room

using Wide = unsigned __int128;

// Printable ASCII of UTF-8 text: the micro sign becomes "u", other characters "?".
std::string Ascii(const std::string& utf8) {
  std::string ascii;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // The bytes 0x80 to 0xBF that continue a character match no branch and vanish, so a character
    // gives one "?" however many bytes it has: a degree sign and "C" become "?C".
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

// Converts before measuring, so that one byte is one character and the cut cannot split one. A
// note is added only for a cut, not for characters that Ascii replaced.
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
  // Fewer digits are tried until the text fits. For -123.456789 as a minimum, 8 digits give
  // "-123.45679" (10 characters), 7 give "-123.4568" (9), and 6 give "-123.457", which fits and
  // lies below the value.
  for (int digits = 8; digits >= 1; --digits) {
    const double magnitude = value == 0 ? 0 : std::floor(std::log10(std::fabs(value)));
    const double step = std::pow(10.0, magnitude - digits + 1);
    const double rounded = (down ? std::floor(value / step) : std::ceil(value / step)) * step;
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, rounded);
    std::optional<double> back = ParseDouble(text);
    // Read back because the multiplication by the step and the printing can each round past the
    // value. The parsed number is returned, so that samples are scaled by exactly what the header
    // says.
    if (std::string(text).size() <= 8 && back && (down ? *back <= value : *back >= value)) {
      return {text, *back};
    }
  }
  throw CliError("the value " + std::to_string(value) +
                 " is beyond what EDF's 8-character range fields hold");
}

// Exact for n up to 38, the largest power of ten that 128 bits hold; zero or a negative n gives 1.
Wide Power10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A positive rate as the fraction numerator / 10^scale of its shortest decimal text.
struct DecimalRate {
  Wide numerator = 0;
  int scale = 0;
};

// Expects a positive finite rate, which PlanEdfRecords checks. 128.5 prints as "1.285e+02":
// numerator 1285, 3 fraction digits less exponent 2, so scale 1.
std::optional<DecimalRate> DecimalOf(double rate) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, rate, std::chars_format::scientific).ptr;
  const std::string_view all(text, size_t(end - text));
  const size_t e = all.find('e');
  int exponent = 0;
  // from_chars accepts no leading plus sign, so it is stepped over.
  std::from_chars(all.data() + e + 1 + (all[e + 1] == '+'), all.data() + all.size(), exponent);
  DecimalRate decimal;
  int fraction = 0;
  for (size_t i = 0; i < e; ++i) {
    if (all[i] == '.') {
      fraction = int(e - i - 1);
      continue;
    }
    decimal.numerator = decimal.numerator * 10 + Wide(all[i] - '0');
  }
  decimal.scale = fraction - exponent;
  // A negative scale means zeros are missing at the end: 2000 prints as "2e+03", numerator 2 and
  // scale -3, and becomes 2000 with scale 0.
  if (decimal.scale < 0) {
    if (-decimal.scale > 18) return std::nullopt;
    decimal.numerator *= Power10(-decimal.scale);
    decimal.scale = 0;
  }
  // The bounds of 18 and 24 keep the products in ExactDuration within 128 bits: a numerator has at
  // most 17 digits before scaling, and 1000000 samples times 10^24 is 10^30.
  if (decimal.scale > 24) return std::nullopt;
  return decimal;
}

// std::to_string does not take 128-bit integers. The loop runs at least once, so that zero gives
// "0".
std::string WideText(Wide value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

// The duration of n samples as an exact decimal text of at most 8 characters, and its steps
// of 100 ns; none when n / rate is no such decimal or lies outside 1 ms to 60 s.
std::optional<std::pair<std::string, int64_t>> ExactDuration(int64_t n, const DecimalRate& rate) {
  // n / (numerator / 10^scale) as a fraction of whole numbers, so that no rounding can pass for an
  // exact duration.
  Wide numerator = Wide(n) * Power10(rate.scale);
  Wide denominator = rate.numerator;
  // Euclid's algorithm leaves the greatest common divisor in a. The fraction must be in lowest
  // terms for the test of twos and fives below: 3/6 would otherwise keep a factor 3 although it is
  // 0.5.
  Wide a = numerator, b = denominator;
  while (b != 0) std::tie(a, b) = std::pair{b, a % b};
  numerator /= a;
  denominator /= a;
  if (numerator * 1000 < denominator || numerator > 60 * denominator) return std::nullopt;
  // A reduced fraction ends as a decimal only when its denominator has no prime factors but 2 and
  // 5, and the larger count of the two is its number of decimals. 100 samples at 256 Hz are 25/64
  // s: six twos, so six decimals, "0.390625" and 3906250 steps.
  int twos = 0, fives = 0;
  Wide rest = denominator;
  while (rest % 2 == 0) rest /= 2, ++twos;
  while (rest % 5 == 0) rest /= 5, ++fives;
  const int decimals = std::max(twos, fives);
  // More than 6 decimals cannot fit, since "0." already takes two of the 8 characters.
  if (rest != 1 || decimals > 6) return std::nullopt;
  const Wide scaled = numerator * Power10(decimals) / denominator;  // exact
  std::string digits = WideText(scaled);
  // Zeros in front leave at least one digit before the point: 390625 with 6 decimals becomes
  // "0390625", then "0.390625".
  if (int(digits.size()) <= decimals) digits.insert(0, size_t(decimals + 1) - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - size_t(decimals));
  if (decimals > 0) text += "." + digits.substr(digits.size() - size_t(decimals));
  if (text.size() > 8) return std::nullopt;
  return std::pair{text, int64_t(scaled * Power10(7 - decimals))};
}

// The duration of n samples rounded to the most decimals that 8 characters hold.
std::optional<std::pair<std::string, int64_t>> RoundedDuration(int64_t n, double rate) {
  const double seconds = double(n) / rate;
  // Written as a negated test so that a NaN is refused too.
  if (!(seconds >= 0.001 && seconds <= 60)) return std::nullopt;
  const int decimals = seconds < 10 ? 6 : 5;  // "d.dddddd" or "dd.ddddd"
  int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const int64_t scaled = std::llround(seconds * double(unit));
  std::string digits = std::to_string(scaled % unit);
  // The zeros lost by to_string are put back before the trailing ones go, so that 1.05 does not
  // turn into 1.5. A whole number of seconds leaves no digits and then no point.
  digits.insert(0, size_t(decimals) - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  const std::string text = std::to_string(scaled / unit) + (digits.empty() ? "" : "." + digits);
  // The step count comes from the rounded value, so that it equals the text: 341 samples at
  // 341.3333333333333 Hz give "0.999023" and 9990230 steps.
  return std::pair{text, scaled * (kEdfStepsPerSecond / unit)};
}

std::string NumberText(double value) {
  std::ostringstream text;
  text.precision(10);
  text << value;
  return text.str();
}

// A 'd' in the form stands for a digit, other characters for themselves. Only the shape is tested:
// "45.13.20" passes, so EdfIdentity tests the month before it indexes the month names.
bool IsDigits(const std::string& text, const char* form) {
  if (text.size() != 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    if (form[i] == 'd' ? !std::isdigit((unsigned char)text[i]) : text[i] != form[i]) return false;
  }
  return true;
}

std::vector<std::string> Subfields(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Accepts "X" for an unknown date or the form "02-MAR-2011" with the month in capitals. The length
// is tested first because the fixed positions are read after it.
bool IsEdfPlusDate(const std::string& word) {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (word == "X") return true;
  if (word.size() != 11 || word[2] != '-' || word[6] != '-') return false;
  const std::string month = word.substr(3, 3);
  return std::isdigit((unsigned char)word[0]) && std::isdigit((unsigned char)word[1]) &&
         std::find(std::begin(kMonths), std::end(kMonths), month) != std::end(kMonths) &&
         std::all_of(word.begin() + 7, word.end(), [](char c) { return std::isdigit(c); });
}

// Free text as one subfield: spaces become underscores.
std::string Subfield(std::string text) {
  // A space would start a new subfield and shift the meaning of those after it.
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of spaces alone becomes empty, which EdfIdentity treats as not given.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysOf(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, so that the leap day comes last and the month lengths follow one
  // formula; January and February belong to the year before. 1 January 1970 is day 306 of year
  // 1969, which gives 719468 - 719468 = 0.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t ofEra = year - era * 400;
  const int64_t ofYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t ofCycle = ofEra * 365 + ofEra / 4 - ofEra / 100 + ofYear;
  return era * 146097 + ofCycle - 719468;
}

std::tuple<int64_t, int64_t, int64_t> DateOf(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t ofCycle = days - era * 146097;
  // The leap days passed so far are taken off before the division by 365; otherwise the last days
  // of a long cycle would count into the next year.
  const int64_t ofEra = (ofCycle - ofCycle / 1460 + ofCycle / 36524 - ofCycle / 146096) / 365;
  const int64_t ofYear = ofCycle - (365 * ofEra + ofEra / 4 - ofEra / 100);
  const int64_t shifted = (5 * ofYear + 2) / 153;
  const int64_t day = ofYear - (153 * shifted + 2) / 5 + 1;
  const int64_t month = shifted + (shifted < 10 ? 3 : -9);
  return {ofEra + era * 400 + (month <= 2), month, day};
}

}  // namespace

std::optional<std::pair<std::string, std::string>> MovedStart(const std::string& date,
                                                              const std::string& time,
                                                              int64_t seconds) {
  // Both texts must have the shape dd.mm.yy and hh.mm.ss, since the parts are cut at fixed
  // positions and std::stoi throws where it finds no digits.
  const int64_t yy = std::stoi(date.substr(6, 2));
  // Two-digit years from 85 on are 19yy and those below are 20yy, the same rule as in EdfIdentity.
  const int64_t start = DaysOf(yy >= 85 ? 1900 + yy : 2000 + yy, std::stoi(date.substr(3, 2)),
                               std::stoi(date.substr(0, 2))) *
                            86400 +
                        std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 +
                        std::stoi(time.substr(6, 2));
  // Over 126 years, more than the 100 that the header spans, so such a move cannot end inside
  // them. Testing it before the addition also rules out overflow.
  if (seconds > 4000000000 || seconds < -4000000000) return std::nullopt;
  const int64_t moved = start + seconds;
  // The division rounds down, so that a moment before 1970 falls on its own day and not on the
  // next one.
  const auto [year, month, day] = DateOf(moved >= 0 ? moved / 86400 : (moved - 86399) / 86400);
  // Outside these years the two digits would be read back as another century. One second after
  // 31.12.99 23.59.59 is still inside and gives 01.01.00 00.00.00.
  if (year < 1985 || year > 2084) return std::nullopt;
  const int64_t ofDay = moved - DaysOf(year, month, day) * 86400;
  char movedDate[16], movedTime[16];
  std::snprintf(movedDate, sizeof movedDate, "%02d.%02d.%02d", int(day), int(month),
                int(year % 100));
  std::snprintf(movedTime, sizeof movedTime, "%02d.%02d.%02d", int(ofDay / 3600),
                int(ofDay / 60 % 60), int(ofDay % 60));
  return std::pair{std::string(movedDate), std::string(movedTime)};
}

void EdfSignalPlan::setRange(float low, float high) {
  // An inverted range is taken as 0 to 0, which the next step widens to -1 to 1.
  if (low > high) low = high = 0;
  // digital() and encode() divide by the width of the range. A channel constant at 5 gets 4 to 6.
  if (low == high) {  // a constant channel still needs a range
    low -= 1;
    high += 1;
  }
  // The minimum is rounded down and the maximum up, so that shortening the texts leaves no sample
  // outside the range.
  std::tie(physicalMinimumText, physicalMinimum) = RangeText(low, true);
  std::tie(physicalMaximumText, physicalMaximum) = RangeText(high, false);
}

// Needs 2 x values.size() bytes at `to`. The operations follow the order of those in digital();
// reordering them could change the last bit and with it a sample near a half step.
void EdfSignalPlan::encode(std::span<const float> values, char* to) const {
  const __m128d low = _mm_set1_pd(physicalMinimum);
  const __m128d range = _mm_set1_pd(physicalMaximum - physicalMinimum);
  const __m128d steps = _mm_set1_pd(65535.0);
  const __m128d zero = _mm_setzero_pd();
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d middle = _mm_set1_pd(32768.0);
  size_t i = 0;
  for (; i + 2 <= values.size(); i += 2) {
    // Loads 8 bytes, two floats without an alignment requirement, and widens them to double.
    const __m128d value = _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(values.data() + i))));
    const __m128d scaled = _mm_min_pd(
        _mm_max_pd(_mm_mul_pd(_mm_div_pd(_mm_sub_pd(value, low), range), steps), zero), steps);
    // Truncating and then comparing the remainder with one half rounds halves up, whereas the
    // rounding conversion takes them to even by default. In a range of -1 to 1 the value 0 scales
    // to 32767.5, goes up to 32768 and is stored as 0.
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(scaled));
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(scaled, whole), half), one);
    const __m128i digital = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(whole, up), middle));
    // The values already lie in -32768 to 32767, so the saturating pack only narrows them; the low
    // 4 bytes then hold both samples, little-endian as x86 stores them.
    const int32_t pair = _mm_cvtsi128_si32(_mm_packs_epi32(digital, digital));
    std::memcpy(to + 2 * i, &pair, 4);
  }
  // Takes the last value when the count is odd.
  for (; i < values.size(); ++i) {
    const uint16_t d = uint16_t(digital(values[i]));
    to[2 * i] = char(d & 0xFF);
    to[2 * i + 1] = char(d >> 8);
  }
}

int64_t EdfRecordPlan::recordsFor(int64_t length) const {
  // Division rounded up: 1000 samples in records of 256 need 1255 / 256 = 4 records. A length of 0
  // needs none.
  return (length + samplesPerRecord - 1) / samplesPerRecord;
}

EdfRecordPlan PlanEdfRecords(double rate, const std::vector<int64_t>& stretchLengths,
                             const std::string& destination) {
  const std::optional<DecimalRate> decimal =
      rate > 0 && std::isfinite(rate) ? DecimalOf(rate) : std::nullopt;
  if (!decimal) {
    throw CliError(destination + ": a rate of " + NumberText(rate) +
                   " Hz fits no EDF record duration");
  }
  int64_t common = 0;
  // A record length divides every stretch exactly when it divides their greatest common divisor.
  // Empty stretches do not change it; it stays 0 when there are no stretches or all are empty.
  for (int64_t length : stretchLengths) common = std::gcd(common, length);
  if (common == 0) throw CliError(destination + ": no samples to write");

  EdfRecordPlan plan;
  auto take = [&](int64_t n, const std::pair<std::string, int64_t>& duration) {
    plan.samplesPerRecord = int32_t(n);
    plan.recordSecondsText = duration.first;
    plan.recordSteps = duration.second;
  };
  // Among the record lengths that divide every stretch, the one whose duration is nearest 1 s.
  double best = INFINITY;
  // Divisors come in pairs d and common / d, so the search can stop at the square root. With one
  // stretch of 1000 samples at 256 Hz, 250 samples would need 7 decimals (0.9765625 s), so the
  // choice is 200 samples of 0.78125 s.
  for (int64_t d = 1; d * d <= common; ++d) {
    if (common % d != 0) continue;
    for (int64_t n : {d, common / d}) {
      if (n > kMostSamplesPerRecord) continue;
      const auto duration = ExactDuration(n, *decimal);
      if (!duration) continue;
      // Distance is taken on a logarithmic scale, so that half a second is as far from 1 s as two
      // seconds. On a tie the one found first stays.
      const double distance =
          std::fabs(std::log(double(duration->second) / double(kEdfStepsPerSecond)));
      if (distance < best) {
        best = distance;
        take(n, *duration);
      }
    }
  }
  // Recorded before the next search, because take() changes samplesPerRecord.
  const bool divides = plan.samplesPerRecord != 0;
  // At least one sample, for rates that round to 0.
  const int64_t second = std::max<int64_t>(1, int64_t(std::round(rate)));
  // Tries lengths upward from about 1 s and stops at the first exact one. A stretch of 1001
  // samples at 256 Hz has only odd divisors, none exact, so records of 256 samples are chosen and
  // the fourth is padded with 23.
  for (int64_t n = second; !divides && plan.samplesPerRecord == 0 && n <= kMostSamplesPerRecord &&
                           double(n) <= 60 * rate;
       ++n) {
    if (const auto duration = ExactDuration(n, *decimal)) take(n, *duration);
  }
  if (plan.samplesPerRecord == 0) {
    const auto duration = RoundedDuration(second, rate);
    if (!duration || second > kMostSamplesPerRecord) {
      throw CliError(destination + ": a rate of " + NumberText(rate) +
                     " Hz fits no EDF record duration");
    }
    take(second, *duration);
    // The rate in the note is worked out from the rounded duration, so it is the one a reader of
    // the file will compute.
    plan.notes.push_back(
        "EDF's 8-character record duration cannot give " + NumberText(rate) + " Hz exactly: " +
        std::to_string(second) + " samples per " + plan.recordSecondsText + " s make " +
        NumberText(double(second) * kEdfStepsPerSecond / double(plan.recordSteps)) + " Hz");
  }
  bool padded = false;
  for (int64_t length : stretchLengths) padded = padded || length % plan.samplesPerRecord != 0;
  if (padded) {
    plan.notes.push_back(
        "EDF holds whole records of " + std::to_string(plan.samplesPerRecord) +
        " samples: the last record of each stretch is filled up with its last sample");
  }
  return plan;
}

// Keeps the order of the channels and leaves the ranges unset.
std::vector<EdfSignalPlan> PlanEdfSignals(const std::vector<RecordingChannel>& channels,
                                          std::vector<std::string>& notes) {
  std::vector<EdfSignalPlan> signals;
  for (const RecordingChannel& channel : channels) {
    EdfSignalPlan signal;
    signal.label = Fitted(channel.label, 16, "the label", notes);
    signal.unit = Fitted(channel.unit, 8, "the unit", notes);
    // Looks only at signals already planned, so the first channel with a label keeps it and later
    // ones change. The comparison is made after the cut, since cutting can make two different
    // labels equal.
    auto taken = [&](const std::string& label) {
      return std::any_of(signals.begin(), signals.end(),
                         [&](const EdfSignalPlan& other) { return other.label == label; });
    };
    if (taken(signal.label)) {
      std::string unique;
      for (int k = 2; unique.empty() || taken(unique); ++k) {
        const std::string mark = "~" + std::to_string(k);
        // The label gives up its end to the mark, so that the result stays within 16 characters: a
        // second "ABCDEFGHIJKLMNOP" becomes "ABCDEFGHIJKLMN~2", a third ends in "~3".
        unique = signal.label.substr(0, 16 - mark.size()) + mark;
      }
      // The signal is not yet in the list, so the size plus one is its channel number counted from
      // 1.
      notes.push_back("the label \"" + signal.label + "\" of channel " +
                      std::to_string(signals.size() + 1) + " is written as \"" + unique +
                      "\", so that the labels of the file differ");
      signal.label = unique;
    }
    signals.push_back(signal);
  }
  return signals;
}

EdfIdentityFields EdfIdentity(const RecordingIdentity& identity) {
  EdfIdentityFields fields;
  fields.startDate = IsDigits(identity.startDate, "dd.dd.dd") ? identity.startDate : "01.01.85";
  fields.startTime = IsDigits(identity.startTime, "dd.dd.dd") ? identity.startTime : "00.00.00";

  const std::string patient = Trimmed(Ascii(identity.patient));
  const std::vector<std::string> p = Subfields(patient);
  if (patient.empty()) {
    fields.patient = "X X X X";
  } else if (p.size() >= 4 && (p[1] == "F" || p[1] == "M" || p[1] == "X") && IsEdfPlusDate(p[2])) {
    fields.patient = patient;
  } else {
    // "subject 12" becomes "X X X subject_12", with X for the three unknown subfields before the
    // name.
    fields.patient = "X X X " + Subfield(patient);  // free text as the name subfield
  }

  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const int day = std::stoi(fields.startDate.substr(0, 2));
  const int month = std::stoi(fields.startDate.substr(3, 2));
  const int year = std::stoi(fields.startDate.substr(6, 2));
  char startdate[32];
  // The date may have the right shape with a month such as 13; the date subfield is then "X".
  if (month >= 1 && month <= 12) {
    std::snprintf(startdate, sizeof startdate, "%02d-%s-%04d", day, kMonths[month - 1],
                  year >= 85 ? 1900 + year : 2000 + year);
  } else {
    std::snprintf(startdate, sizeof startdate, "X");
  }
  const std::string recording = Trimmed(Ascii(identity.recording));
  const std::vector<std::string> r = Subfields(recording);
  if (recording.empty()) {
    fields.recording = std::string("Startdate ") + startdate + " X X X";
  } else if (r.size() >= 5 && r[0] == "Startdate" && IsEdfPlusDate(r[1])) {
    // The date subfield agrees with the header's start date.
    fields.recording = r[1] == "X" ? recording
                                   : "Startdate " + std::string(startdate) +
                                         recording.substr(recording.find(r[1]) + r[1].size());
  } else {
    fields.recording = std::string("Startdate ") + startdate + " X X X " + Subfield(recording);
  }
  // Cut last, because the added subfields lengthen the text. It is ASCII by now, so no character
  // is split.
  fields.patient = fields.patient.substr(0, 80);
  fields.recording = fields.recording.substr(0, 80);
  return fields;
}

int64_t EdfOnsetSteps(double onset, const std::string& destination) {
  if (!std::isfinite(onset) || std::fabs(onset) > kLatestOnset) {
    throw CliError(destination + ": a stretch begins at " + NumberText(onset) +
                   " s, beyond the 10^11 s from the start that modhost writes in EDF+");
  }
  // The digits of the onset rounded to 7 decimals, read as a whole number of steps.
  char text[64];
  // Printing rounds the onset's exact value once, while a multiplication by 10^7 in double could
  // round a second time. 1.5 gives "1.5000000", so 1 and 5000000, or 15000000 steps.
  std::snprintf(text, sizeof text, "%.7f", onset);
  long long whole = 0, fraction = 0;
  const char* at = text + (text[0] == '-');
  at = std::from_chars(at, text + sizeof text, whole).ptr;
  std::from_chars(at + 1, text + sizeof text, fraction);
  const int64_t steps = whole * kEdfStepsPerSecond + fraction;
  // The sign is read from the text because a whole part of 0 has none: "-0.5000000" gives
  // -5000000.
  return text[0] == '-' ? -steps : steps;
}

std::string TimeKeeping(int64_t steps) {
  // Negated as unsigned, since the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = steps < 0 ? uint64_t(0) - uint64_t(steps) : uint64_t(steps);
  std::string list = (steps < 0 ? "-" : "+") + std::to_string(magnitude / kEdfStepsPerSecond);
  if (const uint64_t fraction = magnitude % kEdfStepsPerSecond) {
    std::string digits = std::to_string(fraction);
    // Padded to 7 digits so that each keeps its place: 500 steps are "0000500", written as
    // ".00005".
    digits.insert(0, 7 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    list += "." + digits;
  }
  // The closing zero byte belongs to the annotation and is added as a one-character string,
  // because a string literal would end at it. 15000000 steps give "+1.5", two 0x14 bytes and the
  // zero.
  return list + "\x14\x14" + std::string(1, '\0');
}

}  // namespace modhost
