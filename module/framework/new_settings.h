// Creation of a settings record with the defaults both functions share; what differs between
// the functions (record type, string list, message, own fields) is passed in.
#pragma once

#include <cstdint>

#include "abi/window_choices.h"
#include "framework/host_services.h"
#include "framework/settings_view.h"
#include "util/resources.h"

template <class Record>
Record** NewSettingsRecord(int16_t channel, uint8_t* createdFlag, int16_t stringListID,
                           const Str255& outOfMemory, void (*fillOwnFields)(Record&)) {
  *createdFlag = true;
  Handle handle = HostNewHandle(int32_t(sizeof(Record)));
  if (handle == nullptr) {
    HostReportError(outOfMemory);
    return nullptr;
  }
  HostLockHandle(handle);
  Record& record = *reinterpret_cast<Record*>(*handle);
  const SettingsView s = ViewOf(record);
  s.stringList = LoadStringList(stringListID);
  s.ownChannel = channel;
  s.sourceChannel = channel;
  s.windowChoice = kFirstWindowChoice;
  s.blockMode = true;
  s.useComputed = false;
  s.customSeconds = 1.0;
  s.windowSeconds = WindowSecondsFor(kFirstWindowChoice, s.customSeconds);
  s.samplingDisabled = false;
  s.ringBuffer = nullptr;
  fillOwnFields(record);
  HostUnlockHandle(handle);
  return reinterpret_cast<Record**>(handle);
}
