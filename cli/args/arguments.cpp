/*
 * Sorts a command's arguments into options and plain arguments by its option table, and lays out
 * help from the same table. The constructor does all the parsing and throws on the first argument
 * that does not fit; the lookups only read the map it filled. A flag is stored as one empty
 * string, so being in the map is what marks an option as given.
 */
#include "args/arguments.h"

#include <algorithm>

#include "cli_error.h"

namespace modhost {

Arguments::Arguments(const CommandSpec& usage, const std::vector<std::string>& args) {
  const std::string seeHelp = " (see modhost " + usage.name + " --help)";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help_ = true;
      continue;
    }
    // A lone "-", a bare "--" and "-x" count as plain arguments too, since an option needs two
    // dashes and at least one more character.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      if (positional_.size() >= usage.maxPositional) {
        throw CliError("unexpected argument \"" + arg + "\"" + seeHelp);
      }
      positional_.push_back(arg);
      continue;
    }
    // The first '=' splits the argument, so "--name=a=b" gives the name "name" and the value
    // "a=b".
    const size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    auto option = std::find_if(usage.options.begin(), usage.options.end(),
                               [&](const OptionSpec& o) { return o.name == name; });
    if (option == usage.options.end()) throw CliError("unknown option --" + name + seeHelp);
    if (values_.count(name) && !option->repeatable) {
      throw CliError("--" + name + " is given twice" + seeHelp);
    }
    if (option->value.empty()) {
      if (equals != std::string::npos) throw CliError("--" + name + " takes no value" + seeHelp);
      values_[name].push_back({});
    } else if (equals != std::string::npos) {
      values_[name].push_back(arg.substr(equals + 1));
    } else {
      if (i + 1 >= args.size()) {
        throw CliError("--" + name + " needs a value (" + option->value + ")" + seeHelp);
      }
      // The next argument is taken as the value whatever it looks like, even "--help"; the
      // increment keeps the loop from parsing it again.
      values_[name].push_back(args[++i]);
    }
  }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  // back() is valid because an entry is created only together with a first value; for a repeated
  // option the last one wins.
  return found->second.back();
}

std::vector<std::string> Arguments::values(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? std::vector<std::string>{} : found->second;
}

namespace {

// The words of text in lines of at most `width` characters, each begun by `indent`.
std::string Wrapped(const std::string& text, size_t width, const std::string& indent) {
  // A word longer than the width is not split but gets a line of its own. The indent is not
  // counted in lineLength, so callers subtract it from the width.
  std::string wrapped;
  size_t lineLength = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      wrapped += "\n" + indent;
      lineLength = 0;
    } else if (lineLength > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped += word;
    lineLength += word.size();
    at = end + 1;
  }
  return wrapped;
}

}  // namespace

std::string HelpText(const CommandSpec& usage) {
  std::string text = "usage: modhost " + usage.name + " " + usage.synopsis + "\n\n" +
                     Wrapped(usage.summary, 96, "") + "\n";
  if (usage.options.empty()) return text;
  text += "\noptions:\n";
  size_t width = 0;
  for (const OptionSpec& o : usage.options)
    width = std::max(width, o.name.size() + o.value.size() + 1);
  for (const OptionSpec& o : usage.options) {
    std::string left = "--" + o.name + (o.value.empty() ? "" : " " + o.value);
    // The 6 are two spaces of margin, the two dashes and a gap of two. With "jobs" and "N" as the
    // longest, width is 6 and help starts at column 12, after "  --jobs N" and two spaces.
    const size_t column = width + 6;
    text += "  " + left + std::string(column - 2 - left.size(), ' ') +
            Wrapped(o.help, 96 - column, std::string(column, ' ')) + "\n";
  }
  return text;
}

}  // namespace modhost
