/*
 * Checks the option texts of a computing command and turns them into a ComputeRequest, then
 * matches its channel texts to a recording's channels. Parsing goes through the inputs, the
 * function's settings, the outputs and the batch in turn, each step filling its part of one shared
 * request, and some steps read what earlier ones stored. A value that is not allowed ends the
 * parsing with a CliError. Channels stay as text until ResolveChannels, because numbers and labels
 * mean something only beside a recording that has been read; it needs the sources that parsing
 * leaves non-empty.
 */
#include "commands/compute_request.h"

#include <cctype>
#include <cstdio>
#include "abi/window_choices.h"

#include "cli_error.h"
#include "commands/build_paths.h"
#include "count_text.h"
#include "engine/workers.h"
#include "io/number_text.h"

namespace modhost {

namespace {

using hostkit::Function;

}  // namespace

Function FunctionOption(const std::string& option, const std::string& text) {
  // FunctionWords also fills the option table's help, so the words in the error and in the help
  // come from the same place.
  if (std::optional<Function> function = hostkit::FunctionNamed(text)) return *function;
  throw CliError("--" + option + " is " + hostkit::FunctionWords(" or ") + ", not \"" + text +
                 "\"");
}

namespace {

// One of two words of an option, answering whether it is the first.
bool Either(const Arguments& arguments, const std::string& option, const std::string& first,
            const std::string& second, bool byDefault, const std::string& firstAlias = {}) {
  std::optional<std::string> text = arguments.value(option);
  if (!text) return byDefault;
  // The alias counts only when there is one: without that test an empty option value would equal
  // the default empty alias and pass as the first word.
  if (*text == first || (!firstAlias.empty() && *text == firstAlias)) return true;
  if (*text == second) return false;
  throw CliError("--" + option + " is " + first + " or " + second + ", not \"" + *text + "\"");
}

double PositiveNumber(const std::string& option, const std::string& text) {
  std::optional<double> value = ParseDouble(text);
  // Written as a negated comparison so that NaN is refused too; a test for value <= 0 would let it
  // through.
  if (!value || !(*value > 0)) {
    throw CliError("--" + option + " needs a positive number, not \"" + text + "\"");
  }
  return *value;
}

long long IntegerIn(const std::string& option, const std::string& text, long long low,
                    long long high) {
  std::optional<long long> value = ParseInteger(text);
  // Both bounds are allowed values. Callers narrow the result to int32_t, int16_t or size_t
  // without another check, so the bounds they pass must fit the type they cast to.
  if (!value || *value < low || *value > high) {
    throw CliError("--" + option + " needs a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not \"" + text + "\"");
  }
  return *value;
}

#ifdef MODHOST_NATIVE_FEATURES
constexpr const char* kOutputHelp =
    "write the computed channels (.csv, .edf or .wav); repeat for more";
#else
constexpr const char* kOutputHelp = "write the computed channels (.csv); repeat for more files";
#endif

// The numbers of a text of the form given, where each 'n' is a digit and the rest must match.
std::optional<std::vector<int>> Fields(const std::string& text, const std::string& form) {
  // Equal lengths let one index walk both texts below without running past the end of either.
  if (text.size() != form.size()) return std::nullopt;
  std::vector<int> numbers;
  bool inNumber = false;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != 'n') {
      if (text[i] != form[i]) return std::nullopt;
      inNumber = false;
      continue;
    }
    // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // The first digit of a run opens a new number and the next ones extend it; a literal character
    // ends the run. "2024-02-29" against "nnnn-nn-nn" gives 2024, 2 and 29.
    if (!inNumber) numbers.push_back(0);
    numbers.back() = numbers.back() * 10 + (text[i] - '0');
    inNumber = true;
  }
  return numbers;
}

// A date given as YYYY-MM-DD, as EDF's header writes it (dd.mm.yy, years 1985 to 2084).
std::string StartDate(const std::string& text) {
  // February has 29 days here; the test below takes the 29th away in years that are not leap
  // years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::optional<std::vector<int>> date = Fields(text, "nnnn-nn-nn");
  // The order of the tests matters: the month must be known to lie in 1 to 12 before it indexes
  // kDays. Divisibility by 4 is enough for the years accepted below, since 2000 was a leap year;
  // 2100 would fail the year range anyway, so naming it here only decides which message its 29
  // February gets.
  if (!date || (*date)[1] < 1 || (*date)[1] > 12 || (*date)[2] < 1 ||
      (*date)[2] > kDays[(*date)[1] - 1] ||
      ((*date)[1] == 2 && (*date)[2] == 29 && ((*date)[0] % 4 != 0 || (*date)[0] == 2100))) {
    throw CliError("--start-date is a date written YYYY-MM-DD, not \"" + text + "\"");
  }
  // These hundred years keep the two-digit year unambiguous: 85 to 99 are 1985 to 1999, and 00 to
  // 84 are 2000 to 2084.
  if ((*date)[0] < 1985 || (*date)[0] > 2084) {
    throw CliError("--start-date: EDF's header holds the years 1985 to 2084, not " +
                   std::to_string((*date)[0]));
  }
  char field[40];
  // The order turns round from year first to day first: 2024-02-29 becomes 29.02.24.
  std::snprintf(field, sizeof field, "%02d.%02d.%02d", (*date)[2], (*date)[1], (*date)[0] % 100);
  return field;
}

// A time of day given as HH:MM:SS, as EDF's header writes it (hh.mm.ss).
std::string StartTime(const std::string& text) {
  const std::optional<std::vector<int>> time = Fields(text, "nn:nn:nn");
  // Only upper limits are tested, because Fields reads digits alone and cannot give a negative
  // number. A leap second written as 60 is refused.
  if (!time || (*time)[0] > 23 || (*time)[1] > 59 || (*time)[2] > 59) {
    throw CliError("--start-time is a time of day written HH:MM:SS, not \"" + text + "\"");
  }
  char field[40];
  std::snprintf(field, sizeof field, "%02d.%02d.%02d", (*time)[0], (*time)[1], (*time)[2]);
  return field;
}

// An identification of at most 80 printable ASCII characters, as EDF's header holds it.
std::string Identification(const std::string& option, const std::string& text) {
  for (char c : text) {
    // Bytes above 0x7F fail whether char is signed (they are negative, below 0x20) or unsigned
    // (above 0x7E), so accented letters in UTF-8 are refused.
    if (c < 0x20 || c > 0x7E) {
      throw CliError("--" + option + " holds printable ASCII characters only, as EDF's header");
    }
  }
  // After the loop each byte is one ASCII character, so size() counts characters. An empty text
  // passes, and OutputIdentity treats it as not given.
  if (text.size() > 80) throw CliError("--" + option + " holds at most 80 characters");
  return text;
}

// Unlike PositiveNumber this accepts zero and negative values, as it reads points in time and not
// lengths.
double Seconds(const std::string& option, const std::string& text) {
  std::optional<double> value = ParseDouble(text);
  if (!value) throw CliError("--" + option + " needs a number of seconds, not \"" + text + "\"");
  return *value;
}

}  // namespace

// The names here must match those that the parsing functions below ask for. The trailing true
// marks an option that may be repeated, which is read with values(); an empty value word goes with
// options that are read with flag().
std::vector<OptionSpec> ComputeOptions(const std::vector<OptionSpec>& extra) {
  std::vector<OptionSpec> options = {
      {"input", "FILE", "the recording (or give it as the first argument)"},
      {"rate", "HZ", "sample rate of a CSV recording"},
      {"block-length", "N", "samples per block, 1 to 32767 (default 32767)"},
      {"source", "N", "source channel, a number from 1 or a label; repeat for more", true},
      {"function", hostkit::FunctionWords("|"), "the function to compute (default rms)"},
      {"window", "SECONDS", "window length, 0.00001 to 3600 s (default 0.02)"},
      {"window-choice", "K",
       "window menu choice 1..7 (0.02 0.05 0.1 0.2 0.5 1 2 s), 8 or 9 custom"},
      {"mode", "moving|block", "moving window or block-wise windows (default block)"},
      {"align", "centred|trailing",
       "windows centred on their sample or ending at it (default centred)"},
      {"data", "raw|computed",
       "read the source's raw or computed data (default raw); the computed data of a source that "
       "shows no function are its raw data"},
      {"source-function", hostkit::FunctionWords("|"),
       "the source channel shows this function of itself (same settings); --data computed reads "
       "it"},
      {"output-kind", "sd|power", "Noise: standard deviation or power (default sd)"},
      {"channels", "LIST|all",
       "further channels to load beside the sources (numbers or labels, comma-separated), or all "
       "channels of the sources' rate"},
      {"output", "FILE", kOutputHelp, true},
      {"with-source", "", "write the source channels (and --channels) beside the computed ones"},
      {"gaps", "keep|split",
       "a recording of several stretches: one file that keeps its gaps (EDF+D, CSV's blank lines; "
       "the default), or one file per stretch, numbered (out-1.edf, out-2.edf, ...; EDF+C)"},
      {"start-date", "YYYY-MM-DD",
       "the start date that EDF outputs carry (default: the input's, for EDF and BDF)"},
      {"start-time", "HH:MM:SS", "the start time that EDF outputs carry (default: the input's)"},
      {"patient", "TEXT", "the patient identification of EDF outputs (default: the input's)"},
      {"recording-id", "TEXT",
       "the recording identification of EDF outputs (default: the input's)"},
#ifdef MODHOST_NATIVE_FEATURES
      {"picture", "OUT.png|OUT.svg", "draw the loaded and computed channels over time"},
      {"from", "SECONDS", "the picture begins here (default: the recording's start)"},
      {"to", "SECONDS", "the picture ends here (default: the recording's end)"},
#endif
      {"output-dir", "DIR",
       "write each recording's outputs into DIR, named by --name (for several recordings and "
       "folders)"},
      {"name", "PATTERN",
       "output name in --output-dir: {name} the input's name, {function} rms or noise, {ext} "
       "its extension (default {name}.{function}.{ext}); repeat for more formats",
       true},
      {"recursive", "", "take the recordings in the folders' folders too"},
      {"force", "", "compute again outputs that are newer than their recording"},
      {"jobs", "N", "processes to compute in (default: the number of cores)"},
      {"quiet", "", "show no progress"},
      {"module", "PATH", "the module to load (default: the rmsnoise.so of this build)"},
      {"timing", "", "print where the run's time went: reading, computing, inside the module"},
  };
  options.insert(options.end(), extra.begin(), extra.end());
  return options;
}

std::vector<OptionSpec> SampleOptions() {
  return ComputeOptions(
      {{"run-length", "N",
        "new samples per run, 1 to 32767 (default: lengths that vary from 1 to 700)"}});
}

RunLengths ParseSamplingOptions(const Arguments& arguments) {
  // SampleOptions takes over the whole shared table, --align included, so the refusal has to be
  // made here.
  if (arguments.value("align"))
    throw CliError("--align does not apply to sampling: its windows trail");
  RunLengths runs;
  if (auto length = arguments.value("run-length")) {
    // Without the option, fixed keeps RunLengths' own default, which stands for varying lengths.
    runs.fixed = int32_t(IntegerIn("run-length", *length, 1, 32767));
  }
  return runs;
}

namespace {

// The recordings, as --input or as the arguments, and how they are read.
void ParseInputs(const Arguments& arguments, ComputeRequest& request) {
  std::optional<std::string> input = arguments.value("input");
  if (input && !arguments.positional().empty()) {
    throw CliError("give the recording once: as --input or as the first argument");
  }
  // A single --input becomes a list of one, so later code can work from inputs whichever way the
  // recording was given.
  request.inputs = input ? std::vector<std::string>{*input} : arguments.positional();
  // Must come before front(), which is undefined on an empty vector.
  if (request.inputs.empty()) throw CliError("no recording given (--input FILE)");
  request.input = request.inputs.front();
  if (auto rate = arguments.value("rate")) request.read.rate = PositiveNumber("rate", *rate);
  if (auto length = arguments.value("block-length")) {
    request.plan.blockLength = int32_t(IntegerIn("block-length", *length, 1, 32767));
  }
  request.sources = arguments.values("source");
  // The default is text like any given source; ResolveChannel reads "1" as the first channel.
  if (request.sources.empty()) request.sources.push_back("1");
}

// The function and its settings.
void ParseChoice(const Arguments& arguments, FunctionChoice& choice) {
  // Comes first because the --output-kind test at the end depends on the function chosen.
  if (auto function = arguments.value("function"))
    choice.function = FunctionOption("function", *function);
  if (auto window = arguments.value("window")) {
    const double seconds = PositiveNumber("window", *window);
    if (seconds < kMinCustomSeconds || seconds > kMaxCustomSeconds) {
      throw CliError("--window is from 0.00001 to 3600 seconds, not " + *window);
    }
    choice.windowSeconds = seconds;
  }
  if (auto windowChoice = arguments.value("window-choice")) {
    choice.windowChoice =
        int16_t(IntegerIn("window-choice", *windowChoice, kFirstWindowChoice, kWindowChoiceCustom));
    // Needs windowSeconds already set from --window. A preset choice has its own length, so
    // --window 0.03 with --window-choice 4 is refused, while with 9 both are kept.
    if (choice.windowSeconds && IsPresetChoice(*choice.windowChoice)) {
      throw CliError("--window sets the custom window, which only --window-choice 8 or 9 uses");
    }
  }
  choice.movingWindow = Either(arguments, "mode", "moving", "block", false);
  // Either answers true for centred, so the result is turned round: with no --align it gives true
  // and trailing becomes false. The spelling "centered" is accepted as well.
  choice.trailing = !Either(arguments, "align", "centred", "trailing", true, "centered");
  choice.computedData = Either(arguments, "data", "computed", "raw", false);
  if (auto sourceFunction = arguments.value("source-function")) {
    choice.sourceFunction = FunctionOption("source-function", *sourceFunction);
  }
  if (auto kind = arguments.value("output-kind")) {
    // Refused whenever the option is present, even with the default sd, if the function takes no
    // output kind.
    if (!hostkit::FactsOf(choice.function).takesOutputKind) {
      throw CliError("--output-kind is a setting of " + hostkit::FunctionWords(" or ", true));
    }
    choice.power = !Either(arguments, "output-kind", "sd", "power", true);
  }
}

// What the outputs are and what they say of the recording.
void ParseOutputs(const Arguments& arguments, ComputeRequest& request) {
  request.outputs = arguments.values("output");
  request.withSource = arguments.flag("with-source");
  request.channels = arguments.value("channels").value_or("");
  request.picture = arguments.value("picture").value_or("");
  request.splitGaps = !Either(arguments, "gaps", "keep", "split", true);
  // Identity fields that are not given stay empty, which is how OutputIdentity knows to use the
  // input's value.
  if (auto date = arguments.value("start-date")) request.identity.startDate = StartDate(*date);
  if (auto time = arguments.value("start-time")) request.identity.startTime = StartTime(*time);
  if (auto patient = arguments.value("patient")) {
    request.identity.patient = Identification("patient", *patient);
  }
  if (auto id = arguments.value("recording-id")) {
    request.identity.recording = Identification("recording-id", *id);
  }
  if (auto from = arguments.value("from")) request.range.from = Seconds("from", *from);
  if (auto to = arguments.value("to")) request.range.to = Seconds("to", *to);
}

// A --name pattern: a file name whose only fields are {name}, {function} and {ext}.
void CheckNamePattern(const std::string& pattern) {
  // Without a slash, and being neither "." nor "..", the pattern cannot lead out of the output
  // folder or name the folder itself.
  if (pattern.empty() || pattern.find('/') != std::string::npos || pattern == "." ||
      pattern == "..") {
    throw CliError("--name is a file name inside --output-dir, not \"" + pattern + "\"");
  }
  for (size_t open = pattern.find('{'); open != std::string::npos;
       open = pattern.find('{', open + 1)) {
    const size_t close = pattern.find('}', open);
    // An opening brace with no closing one after it is left as plain text, and no later brace can
    // be closed either, so the scan ends.
    if (close == std::string::npos) break;
    // The field includes both braces: in "{name}.{ext}" the first pass has open 0 and close 5 and
    // takes six characters, "{name}".
    const std::string field = pattern.substr(open, close - open + 1);
    if (field != "{name}" && field != "{function}" && field != "{ext}") {
      throw CliError("--name: unknown field " + field + " in \"" + pattern +
                     "\"; the fields are {name}, {function} and {ext}");
    }
  }
}

// Many recordings: where their outputs go and how the batch runs.
void ParseBatch(const Arguments& arguments, ComputeRequest& request) {
  request.outputDir = arguments.value("output-dir").value_or("");
  request.namePatterns = arguments.values("name");
  for (const std::string& pattern : request.namePatterns) CheckNamePattern(pattern);
  if (!request.namePatterns.empty() && request.outputDir.empty()) {
    throw CliError("--name names the outputs in --output-dir DIR");
  }
  // Reads request.outputs, so ParseOutputs must have run before this.
  if (!request.outputDir.empty() && !request.outputs.empty()) {
    throw CliError("give --output FILE for one recording or --output-dir DIR, not both");
  }
  request.recursive = arguments.flag("recursive");
  request.force = arguments.flag("force");
  request.quiet = arguments.flag("quiet");
  // The core count is only the default; a given --jobs replaces it and may be larger than the
  // number of cores.
  request.jobs = AvailableCores();
  if (auto jobs = arguments.value("jobs")) request.jobs = size_t(IntegerIn("jobs", *jobs, 1, 1024));
}

}  // namespace

ComputeRequest ParseComputeRequest(const Arguments& arguments) {
  ComputeRequest request;
  ParseInputs(arguments, request);
  ParseChoice(arguments, request.plan.choice);
  ParseOutputs(arguments, request);
  request.plan.modulePath = arguments.value("module").value_or(DefaultModulePath());
  // Stays after ParseOutputs, whose list of output files it checks against --output-dir.
  ParseBatch(arguments, request);
  return request;
}

RecordingIdentity OutputIdentity(const RecordingIdentity& input, const RecordingIdentity& given) {
  auto either = [](const std::string& a, const std::string& b) { return a.empty() ? b : a; };
  // The four values go by position and are all strings, so swapping two would still compile; keep
  // them in the order that RecordingIdentity takes them. Each field is chosen on its own, so a
  // given patient can stand beside the input's date.
  return {either(given.patient, input.patient), either(given.recording, input.recording),
          either(given.startDate, input.startDate), either(given.startTime, input.startTime)};
}

size_t ResolveChannel(const std::vector<RecordingChannel>& channels, const std::string& text) {
  const size_t count = channels.size();
  // A text that reads as a whole number is taken as a position, never as a label: a channel
  // labelled "3" is reached by its place in the recording.
  if (std::optional<long long> number = ParseInteger(text)) {
    // The test for less than 1 comes first, so the cast to size_t only sees positive numbers.
    if (*number < 1 || size_t(*number) > count) {
      throw CliError("channel " + text + " is not in the recording, which has " +
                     CountText(count, "channel", "channels"));
    }
    return size_t(*number - 1);
  }
  for (size_t c = 0; c < count; ++c) {
    // The label must match exactly, and where several channels share it the first one is taken.
    if (channels[c].label == text) return c;
  }
  throw CliError("the recording has no channel labelled \"" + text + "\"");
}

std::vector<std::string> ResolveChannels(const std::vector<RecordingChannel>& channels,
                                         ComputeRequest& request) {
  SessionPlan& plan = request.plan;
  // Emptying both lists lets the same request be resolved again for another recording without
  // keeping the previous one's indexes.
  plan.sources.clear();
  plan.companions.clear();
  for (const std::string& source : request.sources) {
    plan.sources.push_back(ResolveChannel(channels, source));
  }
  std::vector<std::string> notes;
  // The word "all" is tested before the list is split, so on its own it is never looked up as a
  // label.
  if (request.channels == "all") {
    // Needs at least one source, which ParseInputs ensures. With several sources the first one's
    // rate decides.
    const double rate = channels[plan.sources.front()].rate;
    for (size_t c = 0; c < channels.size(); ++c) {
      // The rates must be exactly equal. The sources are not skipped, so the first source is among
      // the companions too.
      if (channels[c].rate == rate) {
        plan.companions.push_back(c);
      } else {
        // Counts from 1, as the user does on the command line, while companions hold indexes from
        // 0.
        notes.push_back("channel " + std::to_string(c + 1) + " (" + channels[c].label +
                        ") is left out: its rate differs from the source's");
      }
    }
  } else if (!request.channels.empty()) {
    size_t at = 0;
    // "2,EMG" has size 5: the first pass looks up "2" and moves to 2, the second takes "EMG" up to
    // the end and moves to 6, which stops the loop. With <= a piece after a final comma is looked
    // up too, as an empty text, instead of being dropped. Spaces are not trimmed.
    while (at <= request.channels.size()) {
      size_t comma = request.channels.find(',', at);
      if (comma == std::string::npos) comma = request.channels.size();
      plan.companions.push_back(ResolveChannel(channels, request.channels.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  return notes;
}

}  // namespace modhost
