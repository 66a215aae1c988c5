// modhost: runs the module's functions on recordings. The first argument names the command;
// each command parses the rest.
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "cli_error.h"
#include "commands/command.h"
#include "engine/abort_request.h"
#include "engine/open_files.h"

namespace {

// The value that run returns becomes the exit status of the process.
struct Command {
  const char* name;
  int (*run)(const modhost::CommandArgs&, modhost::CommandContext&);
  const char* summary;
};

// Both the usage text and the dispatch in main() read this table, so a new command needs only an
// entry here. Without MODHOST_NATIVE_FEATURES, plot and demo are missing from the usage and are
// answered as unknown commands.
const Command kCommands[] = {
    {"info", modhost::RunInfo,
     "tell the channels, rates, units, stretches and blocks of a recording"},
    {"compute", modhost::RunCompute, "compute RMS or Noise channels of a recording"},
    {"sample", modhost::RunSample, "compute the same channels by live sampling"},
    {"dialog", modhost::RunDialog, "run the settings dialog of a function with a script"},
#ifdef MODHOST_NATIVE_FEATURES
    {"plot", modhost::RunPlot, "draw the source and computed channels over time"},
    {"demo", modhost::RunDemo, "compute, write and draw the bundled sample recording"},
#endif
};

// Goes to stdout when help was asked for and to stderr when the command is missing, so the text
// does not mix with piped output.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: modhost COMMAND [options]   (modhost COMMAND --help for its options)\n\n"
      "commands:\n",
      to);
  // Names are padded to 9 columns; a longer one would push its summary out of line.
  for (const Command& command : kCommands)
    std::fprintf(to, "  %-9s %s\n", command.name, command.summary);
}

}  // namespace

// Exits with 2 when the command is missing or unknown, 0 for help, 1 when a command fails with an
// exception, AbortExitStatus() when it is aborted, and otherwise with the command's own result.
int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    // Process-wide setup waits until a command has matched, so help and usage errors do without
    // it.
    modhost::InstallAbortHandlers();
    modhost::AllowTheMostOpenFiles();
    // Lives outside the try block so that the handlers below can finish it before printing their
    // message.
    modhost::TerminalProgress progress;
    modhost::CommandContext context{std::cout, progress};
    try {
      // Skips the program name and the command; with nothing after the command, the range is
      // empty.
      return command.run(modhost::CommandArgs(argv + 2, argv + argc), context);
    } catch (const modhost::Aborted& stopped) {
      progress.finish();
      std::fprintf(stderr, "modhost %s: %s\n", command.name, stopped.what());
      return modhost::AbortExitStatus();
    } catch (const std::bad_alloc&) {
      // std::bad_alloc is itself a std::exception, so this handler has to stay ahead of the
      // general one to give its clearer message.
      progress.finish();
      std::fprintf(stderr, "modhost %s: not enough memory to finish the command\n", command.name);
      return 1;
    } catch (const std::exception& error) {
      progress.finish();
      std::fprintf(stderr, "modhost %s: %s\n", command.name, error.what());
      return 1;
    }
  }
  // Reached only when no name in the table matched exactly, since a match returns from inside the
  // loop.
  std::fprintf(stderr, "modhost: unknown command \"%s\" (modhost --help lists them)\n",
               name.c_str());
  return 2;
}
