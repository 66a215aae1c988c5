// The two computed functions a module offers, one per exported entry.
#pragma once

namespace hostkit {

enum class Function { RMS = 0, Noise = 1 };

constexpr Function kFunctions[] = {Function::RMS, Function::Noise};

constexpr int FunctionIndex(Function function) {
  return static_cast<int>(function);
}

constexpr const char* FunctionLabel(Function function) {
  return function == Function::RMS ? "RMS" : "Noise";
}

}  // namespace hostkit
