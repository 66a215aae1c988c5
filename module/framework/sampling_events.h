// The sampling events of selector 14, handed to a function's own steps.
#pragma once

#include <cstdint>

#include "abi/selectors.h"

template <class Record>
struct SamplingSteps {
  void (*prepare)(Record& record);  // kSamplingPrepare
  void (*start)(Record& record);    // kSamplingStart
  void (*stop)(Record& record);     // kSamplingStop
};

// Runs the step of an event; other codes, and a null record, do nothing.
template <class Record>
void HandleSamplingEvent(int16_t eventCode, Record* record, const SamplingSteps<Record>& steps) {
  if (record == nullptr) return;
  switch (eventCode) {
    case kSamplingPrepare:
      steps.prepare(*record);
      break;
    case kSamplingStart:
      steps.start(*record);
      break;
    case kSamplingStop:
      steps.stop(*record);
      break;
    default:
      break;
  }
}
