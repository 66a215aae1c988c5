// The one exception type of modhost: what() is the one-line reason printed on failure, naming
// the file or option and the problem.
#pragma once

#include <stdexcept>
#include <string>

namespace modhost {

class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The module could not be loaded, or it broke its side of the contract: a fault of the module,
// not of the recording or the options.
class ModuleFault : public CliError {
 public:
  using CliError::CliError;
};

// Thrown when a run was stopped by the user (Ctrl-C); nothing has been written, unless the
// reason given says what was kept.
class Aborted : public CliError {
 public:
  Aborted() : CliError("stopped by the user; no output was written") {}
  explicit Aborted(const std::string& reason) : CliError(reason) {}
};

}  // namespace modhost
