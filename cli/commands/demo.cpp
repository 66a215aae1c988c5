// modhost demo: the bundled recording (EMG-like bursts, an ECG-like trace and a noise channel,
// two stretches with a gap) through both functions: RMS of the EMG and Noise of the noise
// channel, written as EDF+ and CSV and drawn, with a table of what was made.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "args/arguments.h"
#include "cli_error.h"
#include "commands/build_paths.h"
#include "commands/command.h"
#include "commands/compute_request.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "engine/session.h"
#include "io/formats.h"
#include "io/pending_file.h"
#include "plot/plot.h"

namespace modhost {

namespace {

using hostkit::Function;

// One computed channel of the demo: the function, its source and its settings.
struct DemoChannel {
  const char* source;
  FunctionChoice choice;
  const char* description;
};

std::vector<DemoChannel> DemoChannels() {
  FunctionChoice rms;
  rms.function = Function::RMS;
  rms.windowSeconds = 0.1;
  rms.movingWindow = true;
  FunctionChoice noise;
  noise.function = Function::Noise;
  noise.windowSeconds = 0.5;
  noise.movingWindow = false;
  return {{"EMG", rms, "RMS of EMG, 0.1 s moving window, centred"},
          {"Noise", noise, "Noise of Noise, standard deviation in 0.5 s blocks"}};
}

// A file the demo makes, and what it holds.
struct Made {
  std::string name;
  std::string what;
};

std::string SizeText(const std::string& path) {
  std::error_code failed;
  const auto bytes = std::filesystem::file_size(path, failed);
  if (failed) return "?";
  char text[32];
  std::snprintf(text, sizeof text, bytes >= 10240 ? "%.0f kB" : "%.0f B",
                bytes >= 10240 ? double(bytes) / 1024 : double(bytes));
  return text;
}

// A settings dialog run with its bundled script on the recording, drawn as it looked just
// before it closed; what the dialog sent is not printed.
void DrawSettingsDialog(const std::string& input, const std::string& function,
                        const std::string& path, CommandContext& context) {
  const std::string source = function == "rms" ? "EMG" : "Noise";
  std::ostringstream quiet;
  CommandContext dialogContext{quiet, context.progress};
  RunDialog({input, "--function", function, "--source", source, "--script",
             DemoDialogScriptPath(function), "--picture", path},
            dialogContext);
}

// The recording's channels, then each computed demo channel.
Recording ComputeDemo(const Recording& recording, const std::string& modulePath,
                      ProgressSink& progress) {
  Recording both = recording;
  for (const DemoChannel& channel : DemoChannels()) {
    SessionPlan plan;
    plan.modulePath = modulePath;
    plan.choice = channel.choice;
    plan.sources = {ResolveChannel(recording.channels, channel.source)};
    Session session(recording, plan, progress);
    both = SideBySide(both, session.computeRecorded());
  }
  progress.finish();
  return both;
}

// Every file the demo makes, each under a temporary name until all of them are complete.
void WriteDemoFiles(const std::filesystem::path& folder, const std::vector<Made>& made,
                    const std::string& input, const Recording& both, CommandContext& context) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) throw CliError(folder.string() + ": cannot make the folder: " + failed.message());
  std::vector<std::unique_ptr<PendingFile>> files;
  for (const Made& file : made) {
    files.push_back(std::make_unique<PendingFile>((folder / file.name).string()));
    files.back()->write([&](const std::string& path) {
      if (file.name.ends_with("_dialog.png")) {
        DrawSettingsDialog(input, file.name.starts_with("demo_rms") ? "rms" : "noise", path,
                           context);
        return;
      }
      if (file.name.ends_with(".png")) {
        DrawPlot(both, {}, path, file.name);
        return;
      }
      for (const std::string& note : WriteRecording(both, OutputFormatOf(file.name), path)) {
        context.out << "note: " << note << "\n";
      }
    });
    StopIfAborted();
  }
  for (auto& file : files) file->commit();
}

// What was computed and the table of the files made.
void PrintDemoTable(std::ostream& out, const std::string& input, const Recording& recording,
                    const std::filesystem::path& folder, const std::vector<Made>& made) {
  out << "modhost demo: " << input << "\n  "
      << CountText(recording.channels.size(), "channel", "channels") << ", "
      << CountText(recording.stretches.size(), "stretch", "stretches") << "; computed:\n";
  for (const DemoChannel& channel : DemoChannels()) out << "    " << channel.description << "\n";
  out << "\nmade in " << folder.string() << ":\n";
  for (const Made& file : made) {
    char line[256];
    std::snprintf(line, sizeof line, "  %-22s %8s  %s\n", file.name.c_str(),
                  SizeText((folder / file.name).string()).c_str(), file.what.c_str());
    out << line;
  }
}

}  // namespace

int RunDemo(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "demo",
      "[options]",
      "Runs the module on the bundled sample recording: RMS of its EMG channel and Noise of its "
      "noise channel, over both stretches, written as EDF+ and CSV beside the recording's "
      "channels, and drawn; then prints a table of the files made.",
      {{"out", "DIR", "the folder for the files (default: demo-output, made when missing)"},
       {"input", "FILE", "another recording with channels labelled EMG and Noise"},
       {"module", "PATH", "the module to load (default: the rmsnoise.so of this build)"}},
      0};
  Arguments arguments(usage, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(usage);
    return 0;
  }
  const std::filesystem::path folder = arguments.value("out").value_or("demo-output");
  const std::string input = arguments.value("input").value_or(DemoRecordingPath());
  const std::string modulePath = arguments.value("module").value_or(DefaultModulePath());

  const Recording recording = ReadRecording(input, {});
  const Recording both = ComputeDemo(recording, modulePath, context.progress);
  const std::vector<Made> made = {
      {"demo_computed.edf", "the recording's channels and the computed ones, EDF+D"},
      {"demo_computed.csv", "the same channels as CSV, a blank line between stretches"},
      {"demo_plot.png", "every channel over time, the gap left empty"},
      {"demo_rms_dialog.png", "the RMS settings dialog, run with data/demo_rms_dialog.script"},
      {"demo_noise_dialog.png",
       "the Noise settings dialog, run with data/demo_noise_dialog.script"},
  };
  WriteDemoFiles(folder, made, input, both, context);
  PrintDemoTable(context.out, input, recording, folder, made);
  return 0;
}

}  // namespace modhost
