// The one error type of rsrc: a message for the user, built up with where the problem is.
#pragma once

#include <stdexcept>
#include <string>

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs body; a SourceError escaping it comes out with "where: " in front of its message.
template <typename Body>
auto WithContext(const std::string& where, Body&& body) {
  try {
    return body();
  } catch (const SourceError& error) {
    throw SourceError(where + ": " + error.what());
  }
}
