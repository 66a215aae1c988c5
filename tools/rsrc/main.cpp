// rsrc: compiles resource sources into a resource file, writes the item numbers they name as a
// header, and dumps a resource file as source.
#include <cstdio>
#include <string>
#include <vector>

#include "compile_command.h"
#include "dump_command.h"
#include "items_command.h"
#include "source_error.h"

namespace {

constexpr char kUsage[] =
    "usage: rsrc compile OUT.rsrc SOURCE.json [SOURCE.json ...]\n"
    "       rsrc items OUT.h SOURCE.json [SOURCE.json ...]\n"
    "       rsrc dump FILE.rsrc\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "compile") {
      CompileResourceFile(args[1], {args.begin() + 2, args.end()});
      return 0;
    }
    if (args.size() >= 3 && args[0] == "items") {
      WriteItemHeader(args[1], {args.begin() + 2, args.end()});
      return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
      std::fputs(DumpResourceFile(args[1]).c_str(), stdout);
      if (std::fflush(stdout) != 0) throw SourceError("cannot write the dump");
      return 0;
    }
  } catch (const SourceError& error) {
    std::fprintf(stderr, "rsrc: %s\n", error.what());
    return 1;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
