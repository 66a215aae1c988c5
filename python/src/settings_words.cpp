/*
 * Turns the words back into command-line arguments, checks them against the option table of the
 * chosen command and lets modhost's own parsers build the request.
 */
#include "settings_words.h"

namespace rmsnoise_python {

ParsedSettings ParseSettings(const OptionWords& words, bool sampling) {
  const modhost::CommandSpec usage{
      sampling ? "sample" : "compute", "", "",
      sampling ? modhost::SampleOptions() : modhost::ComputeOptions({}), 0};
  // "--name=value" keeps the whole value a value, whatever it begins with.
  std::vector<std::string> args;
  for (const auto& [name, value] : words) args.push_back("--" + name + (value ? "=" + *value : ""));
  const modhost::Arguments arguments(usage, args);
  ParsedSettings parsed{modhost::ParseComputeRequest(arguments), {}};
  // Without sampling, runs keeps its defaults: the compute options are parsed without it.
  if (sampling) parsed.runs = modhost::ParseSamplingOptions(arguments);
  return parsed;
}

}  // namespace rmsnoise_python
