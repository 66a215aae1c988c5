// The command line of one command: its options ("--name VALUE", "--name=VALUE" or a flag),
// its plain arguments, and the help text made from the same table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace modhost {

struct OptionSpec {
  std::string name;   // without the leading "--"
  std::string value;  // what the value is ("FILE", "N"); empty for a flag
  std::string help;
  bool repeatable = false;
};

struct CommandSpec {
  std::string name;
  std::string synopsis;  // the arguments after the command name
  std::string summary;
  std::vector<OptionSpec> options;
  size_t maxPositional = 0;
};

class Arguments {
 public:
  // Throws CliError for an unknown option, a missing value, a repeated single option or too
  // many plain arguments, naming the command's --help.
  Arguments(const CommandSpec& usage, const std::vector<std::string>& args);

  bool helpAsked() const { return help_; }
  const std::vector<std::string>& positional() const { return positional_; }
  bool flag(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;
  std::vector<std::string> values(const std::string& name) const;

 private:
  bool help_ = false;
  std::vector<std::string> positional_;
  std::map<std::string, std::vector<std::string>> values_;
};

std::string HelpText(const CommandSpec& usage);

}  // namespace modhost
