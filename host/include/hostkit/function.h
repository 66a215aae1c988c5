// The computed functions a module offers, one per exported entry, and what the host, the
// command line and the tests know of each: one row per function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "abi/resource_ids.h"

// X(enumerator, entry, label, command-line word, string list, settings dialog, window dialog,
//   whether it takes the output kind setting)
#define HOSTKIT_FUNCTIONS(X)                                                                      \
  X(RMS, "Main1", "RMS", "rms", kRMSStringList, kRMSSettingsDialog, kRMSWindowDialog, false)      \
  X(Noise, "Main2", "Noise", "noise", kNoiseStringList, kNoiseSettingsDialog, kNoiseWindowDialog, \
    true)

namespace hostkit {

#define HOSTKIT_FUNCTION_ENUMERATOR(name, ...) name,
enum class Function { HOSTKIT_FUNCTIONS(HOSTKIT_FUNCTION_ENUMERATOR) };
#undef HOSTKIT_FUNCTION_ENUMERATOR

struct FunctionFacts {
  Function function;
  const char* entryName;  // the exported entry that serves it
  const char* label;      // as the host names it: "RMS"
  const char* word;       // as the command line names it: "rms"
  int16_t stringList;
  int16_t settingsDialog;
  int16_t windowDialog;
  bool takesOutputKind;  // the output kind setting: a standard deviation or a power
};

#define HOSTKIT_FUNCTION_FACTS(name, entry, label, word, strings, settings, window, outputKind) \
  {Function::name, entry, label, word, strings, settings, window, outputKind},
inline constexpr FunctionFacts kFunctionFacts[] = {HOSTKIT_FUNCTIONS(HOSTKIT_FUNCTION_FACTS)};
#undef HOSTKIT_FUNCTION_FACTS

inline constexpr size_t kFunctionCount = std::size(kFunctionFacts);

#define HOSTKIT_FUNCTION_VALUE(name, ...) Function::name,
inline constexpr Function kFunctions[] = {HOSTKIT_FUNCTIONS(HOSTKIT_FUNCTION_VALUE)};
#undef HOSTKIT_FUNCTION_VALUE

constexpr int FunctionIndex(Function function) {
  return static_cast<int>(function);
}

constexpr const FunctionFacts& FactsOf(Function function) {
  return kFunctionFacts[FunctionIndex(function)];
}

constexpr const char* FunctionLabel(Function function) {
  return FactsOf(function).label;
}

// The function a command-line word names, or none.
std::optional<Function> FunctionNamed(std::string_view word);

// The command-line words of the functions joined by separator: "rms or noise", "rms|noise".
// With onlyOutputKind, of those that take the output kind setting only.
std::string FunctionWords(std::string_view separator, bool onlyOutputKind = false);

}  // namespace hostkit
