// The one exception type of the host library: what() names the file or object and the problem.
#pragma once

#include <stdexcept>

namespace hostkit {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace hostkit
