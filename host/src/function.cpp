/*
 * Both functions walk the kFunctionFacts table, one to find the function whose word matches
 * exactly, the other to join the words, if asked just those that take an output kind.
 */
#include "hostkit/function.h"

namespace hostkit {

std::optional<Function> FunctionNamed(std::string_view word) {
  for (const FunctionFacts& facts : kFunctionFacts) {
    if (word == facts.word) return facts.function;
  }
  return std::nullopt;
}

std::string FunctionWords(std::string_view separator, bool onlyOutputKind) {
  std::string words;
  for (const FunctionFacts& facts : kFunctionFacts) {
    if (onlyOutputKind && !facts.takesOutputKind) continue;
    if (!words.empty()) words += separator;
    words += facts.word;
  }
  return words;
}

}  // namespace hostkit
