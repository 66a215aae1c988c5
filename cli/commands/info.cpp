// modhost info: what a recording holds: its channels, their units and rates, its stretches and
// the blocks that they are cut into.
#include <cstdio>
#include <map>

#include "args/arguments.h"
#include "cli_error.h"
#include "commands/command.h"
#include "count_text.h"
#include "io/formats.h"
#include "io/number_text.h"
#include "io/recording_source.h"

namespace modhost {

namespace {

// Six significant digits without trailing zeros: 256.0 gives "256", 0.5 gives "0.5" and 1234567
// gives "1.23457e+06". The longest such text is well short of the 32 bytes.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The characters of UTF-8 text, so that a label or unit such as "\xC2\xB5V" keeps the
// columns; a byte that starts no valid sequence counts as one character.
size_t Characters(const std::string& text) {
  size_t count = 0;
  // The loop header counts one character per pass, while the body alone moves i on, by one byte or
  // by a whole sequence.
  for (size_t i = 0; i < text.size(); ++count) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long the sequence should be. 0xC0 and 0xC1 could only start overlong
    // forms and bytes from 0xF5 up would pass the last code point, so they count as single bytes,
    // as do ASCII and stray continuation bytes.
    const size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                                                        : 1;
    size_t n = 1;
    while (n < length && i + n < text.size() &&
           (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
      ++n;
    }
    // A sequence cut short moves on by one byte only, so that what follows is judged on its own:
    // "\xC2" before "V" stops at n = 1 and the two bytes count as two characters.
    i += n == length ? length : 1;
  }
  return count;
}

// The width is in characters, not bytes: "\xC2\xB5V" has three bytes but two characters, so a
// width of 10 adds eight spaces. Text that fills or passes the width still gets one space, which
// shifts its row but keeps it apart from the next column.
std::string Padded(const std::string& text, size_t width) {
  const size_t characters = Characters(text);
  return characters >= width ? text + " " : text + std::string(width - characters, ' ');
}

void PrintChannels(std::ostream& out, const RecordingLayout& layout) {
  out << "channel  " << Padded("label", 18) << Padded("unit", 10) << "rate\n";
  for (size_t c = 0; c < layout.channels.size(); ++c) {
    const RecordingChannel& channel = layout.channels[c];
    out << Padded("  " + std::to_string(c + 1), 9) << Padded(channel.label, 18)
        << Padded(channel.unit.empty() ? "-" : channel.unit, 10) << Number(channel.rate) << " Hz\n";
  }
}

void PrintStretches(std::ostream& out, const RecordingLayout& layout, int32_t blockLength) {
  out << "\nstretch  " << Padded("onset (s)", 12) << Padded("length (s)", 12)
      << "samples and blocks per rate\n";
  for (size_t s = 0; s < layout.stretches.size(); ++s) {
    const SourceStretch& stretch = layout.stretches[s];
    // Channels of the same rate share one entry, which ends up with the count of the last of them.
    // The map's order lists the rates from the lowest up.
    std::map<double, int64_t> byRate;  // each rate's sample count
    double seconds = 0;
    for (size_t c = 0; c < layout.channels.size(); ++c) {
      byRate[layout.channels[c].rate] = stretch.lengths[c];
      // The stretch is as long as its longest channel: 1000 samples at 250 Hz and 512 at 256 Hz
      // give 4 and 2 seconds, so 4 is shown.
      seconds = std::max(seconds, double(stretch.lengths[c]) / layout.channels[c].rate);
    }
    std::string counts;
    for (const auto& [rate, samples] : byRate) {
      const size_t blocks = BlockLengths(size_t(samples), blockLength).size();
      counts += (counts.empty() ? "" : "; ") + std::to_string(samples) + " at " + Number(rate) +
                " Hz in " + CountText(blocks, "block", "blocks");
    }
    out << Padded("  " + std::to_string(s + 1), 9) << Padded(Number(stretch.onset), 12)
        << Padded(Number(seconds), 12) << counts << "\n";
  }
}

}  // namespace

int RunInfo(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "info",
      "FILE [options]",
      "Tells what a recording holds: its channels with their units and sample rates, its "
      "stretches of contiguous samples, and the blocks of at most --block-length samples that "
      "each stretch is cut into.",
      {{"rate", "HZ", "sample rate of a CSV recording"},
       {"block-length", "N", "samples per block, 1 to 32767 (default 32767)"}},
      1};
  Arguments arguments(usage, args);
  // Help comes before the check for a recording, so that it can be asked for without naming one.
  if (arguments.helpAsked()) {
    context.out << HelpText(usage);
    return 0;
  }
  if (arguments.positional().empty()) throw CliError("no recording given (modhost info FILE)");
  const std::string path = arguments.positional().front();
  ReadOptions options;
  if (auto rate = arguments.value("rate")) {
    std::optional<double> value = ParseDouble(*rate);
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!value || !(*value > 0))
      throw CliError("--rate needs a positive number, not \"" + *rate + "\"");
    options.rate = *value;
  }
  int32_t blockLength = 32767;
  if (auto length = arguments.value("block-length")) {
    std::optional<long long> value = ParseInteger(*length);
    // The range is checked on the long long, before the cast to int32_t could change the value.
    if (!value || *value < 1 || *value > 32767) {
      throw CliError("--block-length needs a whole number from 1 to 32767, not \"" + *length +
                     "\"");
    }
    blockLength = int32_t(*value);
  }
  // The source is kept to the end of the function: layout is held by reference, and the notes are
  // read after both tables are printed.
  const std::unique_ptr<RecordingSource> source = OpenRecording(path, options);
  const RecordingLayout& layout = source->layout();
  context.out << path << ": " << RecordingFormatName(path) << ", "
              << CountText(layout.channels.size(), "channel", "channels") << ", "
              << CountText(layout.stretches.size(), "stretch", "stretches") << "\n\n";
  PrintChannels(context.out, layout);
  PrintStretches(context.out, layout, blockLength);
  for (const std::string& note : source->notes()) context.out << "note: " << note << "\n";
  return 0;
}

}  // namespace modhost
