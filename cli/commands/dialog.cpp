// modhost dialog: the settings dialog of a channel that shows RMS or Noise, run with the events
// of a dialog script. Prints the settings that the dialog's messages set, the questions it
// asked, and (native builds) writes pictures of the dialog.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "abi/settings.h"
#include "abi/window_choices.h"
#include "args/arguments.h"
#include "cli_error.h"
#include "commands/build_paths.h"
#include "commands/command.h"
#include "commands/compute_request.h"
#include "count_text.h"
#include "hostkit/error.h"
#include "hostkit/host.h"
#include "hostkit/number_text.h"
#include "io/formats.h"
#include "io/number_text.h"
#include "io/text_file.h"
#ifdef MODHOST_NATIVE_FEATURES
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "toolbox/cairo_canvas.h"
#endif

namespace modhost {

namespace {

using hostkit::Function;

std::vector<OptionSpec> DialogOptions() {
  return {
      {"input", "FILE",
       "the recording whose channels and sample intervals the dialog sees (or give it as the "
       "first argument); without one the document has one channel, Source, and no data"},
      {"rate", "HZ", "sample rate of a CSV recording"},
      {"source", "N", "the function's source channel, a number from 1 or a label (default 1)"},
      {"function", hostkit::FunctionWords("|"),
       "the function whose settings dialog runs (default rms)"},
      {"script", "FILE",
       "the dialog script, one action a line: click ITEM, click-at H V, popup ITEM ENTRY|none, "
       "type ITEM \"TEXT\", key NAME, update, answer N"},
#ifdef MODHOST_NATIVE_FEATURES
      {"picture", "OUT.png", "a picture of the settings dialog as it looked just before it closed"},
      {"picture-each", "DIR", "a picture of every moment of the dialogs, numbered, into DIR"},
#endif
  };
}

struct Loaded {
  int16_t functionChannel = 0;
  int16_t source = 0;
};

// The document the dialog sees: the recording's channels of the source's rate with their
// stretches (or one channel, Source, with nothing recorded), then one channel that shows the
// function of the source.
Loaded LoadDocument(hostkit::Host& host, const Recording* recording, const std::string& sourceText,
                    Function function, std::ostream& out) {
  hostkit::Document& document = host.document();
  Loaded loaded;
  if (recording == nullptr) {
    if (sourceText != "1" && sourceText != "Source") {
      throw CliError("without a recording the only source is channel 1, Source, not \"" +
                     sourceText + "\"");
    }
    loaded.source = document.addChannel("Source");
  } else {
    const size_t source = ResolveChannel(recording->channels, sourceText);
    const double rate = recording->channels[source].rate;
    if (!(rate > 0)) throw CliError("the source channel's sample rate must be positive");
    std::vector<size_t> channels;
    for (size_t c = 0; c < recording->channels.size(); ++c) {
      if (recording->channels[c].rate != rate) {
        out << "channel " << c + 1 << " (" << recording->channels[c].label
            << ") is left out: its rate differs from the source's\n";
        continue;
      }
      if (channels.size() + 1 >= size_t(hostkit::Document::kMaxChannels)) {
        throw CliError("a document holds at most 32 channels, the function's own included");
      }
      const int16_t number = document.addChannel(recording->channels[c].label);
      if (c == source) loaded.source = number;
      channels.push_back(c);
    }
    for (const RecordingStretch& stretch : recording->stretches) {
      std::vector<std::vector<float>> samples;
      for (size_t c : channels) samples.push_back(stretch.samples[c]);
      if (!samples.front().empty()) document.addStretch(1.0 / rate, samples);
    }
  }
  loaded.functionChannel = document.addChannel(FunctionLabel(function));
  if (!host.showFunction(loaded.functionChannel, function)) {
    throw CliError("the module made no settings for the function's channel");
  }
  host.applySetting(loaded.functionChannel, kSetSource, loaded.source);
  return loaded;
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

// One setting message as a person reads it.
std::string SettingText(const hostkit::SettingRouter::Pending& message,
                        const hostkit::Document& document) {
  const auto* number = std::get_if<int16_t>(&message.value);
  const auto* flag = std::get_if<bool>(&message.value);
  const auto* real = std::get_if<double>(&message.value);
  switch (message.localCode) {
    case kSetSource:
      return "source          " + std::to_string(*number) + " (" + document.name(*number) + ")";
    case kSetUseComputed:
      return "computed data   " + YesNo(*flag);
    case kSetWindowChoice:
      return "window choice   " + std::to_string(*number) +
             (*number == kWindowChoiceCustom ? " (the custom length)" : "");
    case kSetCustomSeconds:
      return "custom length   " + hostkit::NumberText(*real, 10) + " s";
    case kSetBlockMode:
      return "block windows   " + YesNo(*flag);
    case kSetOutputKind:
      return "output          " + std::string(*number == 1 ? "power" : "standard deviation");
    default:
      return "setting " + std::to_string(message.localCode);
  }
}

// The path of the dialog script, which the command needs.
std::string ScriptPath(const Arguments& arguments) {
  const std::optional<std::string> path = arguments.value("script");
  if (!path) throw CliError("no dialog script given (--script FILE)");
  return *path;
}

hostkit::DialogScript ReadScript(const std::string& path) {
  try {
    return hostkit::ParseDialogScript(ReadTextFile(path));
  } catch (const hostkit::HostError& error) {
    throw CliError(path + ": " + error.what());
  }
}

// The recording the options name (as the first argument or with --input), or none.
std::unique_ptr<Recording> ReadInput(const Arguments& arguments) {
  std::optional<std::string> input = arguments.value("input");
  if (!arguments.positional().empty()) {
    if (input) throw CliError("give the recording once: as the first argument or with --input");
    input = arguments.positional().front();
  }
  ReadOptions read;
  if (auto rate = arguments.value("rate")) {
    std::optional<double> value = ParseDouble(*rate);
    if (!value || !(*value > 0)) {
      throw CliError("--rate needs a positive number, not \"" + *rate + "\"");
    }
    read.rate = *value;
  }
  if (!input) return nullptr;
  return std::make_unique<Recording>(ReadRecording(*input, read));
}

// A host with the module loaded and the extension references given out.
std::unique_ptr<hostkit::Host> LoadHost() {
  std::unique_ptr<hostkit::Host> host;
  try {
    host = std::make_unique<hostkit::Host>(std::make_unique<hostkit::Module>(DefaultModulePath()));
  } catch (const hostkit::HostError& error) {
    throw CliError(std::string("cannot load the module: ") + error.what());
  }
  host->knobs().printErrors = true;
  host->assignExtensionRefs();
  return host;
}

// The questions the dialog asked, then the settings it sent or that it was cancelled.
void PrintOutcome(hostkit::Host& host, Function function, int16_t functionChannel, bool confirmed,
                  std::ostream& out) {
  const std::string channel =
      std::to_string(functionChannel) + " (" + host.document().name(functionChannel) + ")";
  for (const std::string& question : host.dialogs().questions()) {
    out << "question: " << question << "\n";
  }
  if (confirmed) {
    out << FunctionLabel(function) << " settings of channel " << channel << ": OK\n";
    for (const auto& message : host.deliveredSettings()) {
      out << "  " << SettingText(message, host.document()) << "\n";
    }
  } else {
    out << FunctionLabel(function) << " settings of channel " << channel
        << ": cancelled, no setting sent\n";
  }
}

// What the host noted about the script and every breach of the contract, on standard error.
void PrintNotes(hostkit::Host& host, const std::string& scriptPath) {
  for (const std::string& note : host.dialogs().notes()) {
    std::cerr << "modhost dialog: " << scriptPath << ": " << note << "\n";
  }
  for (const std::string& breach : host.breaches()) {
    std::cerr << "modhost dialog: contract: " << breach << "\n";
  }
}

#ifdef MODHOST_NATIVE_FEATURES
// Writes the pictures that the options ask for as the runner tells of each moment. Nothing may
// be thrown from inside the module's call: the first failure is kept and told afterwards.
class Pictures {
 public:
  Pictures(std::string last, std::string eachDirectory, int16_t settingsDialog)
      : last_(std::move(last)), each_(std::move(eachDirectory)), settings_(settingsDialog) {
    if (!last_.empty() || !each_.empty()) ReleaseCachesAtExit();
    if (each_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(each_, error);
    if (error) throw CliError("cannot make the folder " + each_ + ": " + error.message());
  }

  void moment(const hostkit::DialogMoment& moment) {
    if (!each_.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "%03d-%d.png", moment.index, moment.dialogID);
      const std::string path = (std::filesystem::path(each_) / name).string();
      if (write(moment.dialog, path)) written_.push_back(path + "  " + moment.moment);
    }
    if (!last_.empty() && moment.closing && moment.dialogID == settings_) {
      lastWritten_ = write(moment.dialog, last_);
    }
  }

  // Throws CliError for the first picture that could not be written, and when the settings
  // dialog never closed on screen.
  void finish(std::ostream& out) const {
    for (const std::string& line : written_) out << "picture " << line << "\n";
    if (!failure_.empty()) throw CliError(failure_);
    if (!last_.empty() && !lastWritten_) {
      throw CliError("the settings dialog was never shown, so " + last_ + " was not written");
    }
    if (!last_.empty()) out << "picture " << last_ << "  as the settings dialog closed\n";
  }

 private:
  // Cairo and fontconfig keep caches for the life of the process; they are given back at its
  // end, so that leak checkers see none.
  static void ReleaseCachesAtExit() {
    static const bool registered = [] {
      std::atexit([] {
        cairo_debug_reset_static_data();
        FcFini();
      });
      return true;
    }();
    (void)registered;
  }

  bool write(DialogRef dialog, const std::string& path) {
    std::string error;
    if (WriteDialogPng(dialog, path, &error)) return true;
    if (failure_.empty()) failure_ = error.empty() ? "cannot write " + path : error;
    return false;
  }

  std::string last_;
  std::string each_;
  int16_t settings_;
  bool lastWritten_ = false;
  std::vector<std::string> written_;
  std::string failure_;
};
#endif

}  // namespace

int RunDialog(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "dialog", "[FILE] --script FILE [options]",
      "Runs the settings dialog of a channel that shows RMS or Noise of a source, with the "
      "events of a dialog script, as a person would use it. Prints the settings that the "
      "dialog sent on OK (every one, changed or not) and the questions it asked.",
      DialogOptions(), 1};
  Arguments arguments(usage, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(usage);
    return 0;
  }
  const std::string scriptPath = ScriptPath(arguments);
  hostkit::DialogScript script = ReadScript(scriptPath);
  Function function = Function::RMS;
  if (auto text = arguments.value("function")) function = FunctionOption("function", *text);
  const std::unique_ptr<Recording> recording = ReadInput(arguments);
  const std::unique_ptr<hostkit::Host> host = LoadHost();
  const Loaded loaded = LoadDocument(
      *host, recording.get(), arguments.value("source").value_or("1"), function, context.out);
#ifdef MODHOST_NATIVE_FEATURES
  const int16_t settingsDialog = hostkit::FactsOf(function).settingsDialog;
  Pictures pictures(arguments.value("picture").value_or(""),
                    arguments.value("picture-each").value_or(""), settingsDialog);
  host->dialogs().setObserver([&](const hostkit::DialogMoment& m) { pictures.moment(m); });
#endif
  host->dialogs().setScript(std::move(script));
  const bool confirmed = host->settingsDialog(loaded.functionChannel);

  PrintOutcome(*host, function, loaded.functionChannel, confirmed, context.out);
  PrintNotes(*host, scriptPath);
#ifdef MODHOST_NATIVE_FEATURES
  pictures.finish(context.out);
#endif
  if (!host->breaches().empty()) {
    throw CliError("the module broke its side of the contract " +
                   CountText(host->breaches().size(), "time", "times"));
  }
  return 0;
}

}  // namespace modhost
