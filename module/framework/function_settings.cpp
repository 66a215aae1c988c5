/*
 * Works on a settings record through SettingsView, whose fields are changed in place even though
 * the view is passed as const. ApplySharedSetting stores incoming values after limiting them, and
 * the fetching functions then use sourceChannel and useComputed to choose between the raw and the
 * computed document services.
 */
#include "framework/function_settings.h"

#include "abi/host_values.h"
#include "abi/settings.h"
#include "abi/window_choices.h"
#include "framework/document.h"
#include "framework/host_services.h"
#include "util/pstring.h"
#include "util/resources.h"

int32_t ChannelCount() {
  return int32_t(HostGetValue(kValueChannelCount));
}

void KeepOwnSourceRaw(const SettingsView& s) {
  // With source and own channel both 3, useComputed becomes false, so the function does not take
  // its own output as input.
  if (s.sourceChannel == s.ownChannel) s.useComputed = false;
}

bool ApplySharedSetting(const SettingsView& s, const SettingMessage& message) {
  switch (message.code) {
    case kSetSource: {
      const int16_t channel = message.value.shortValue;
      // An invalid channel is ignored but still counts as handled: with 8 channels, 0 or 9 leaves
      // the source as it was and returns true.
      if (channel > 0 && channel <= ChannelCount()) s.sourceChannel = channel;
      return true;
    }
    case kSetUseComputed:
      s.useComputed = message.value.boolValue;
      return true;
    case kSetWindowChoice:
      s.windowChoice =
          int16_t(ClampInt32(message.value.shortValue, kFirstWindowChoice, kWindowChoiceCustom));
      // Derived after the choice is stored, because the limited choice and not the raw message
      // value must select the length.
      s.windowSeconds = WindowSecondsFor(s.windowChoice, s.customSeconds);
      return true;
    case kSetCustomSeconds:
      s.customSeconds =
          ClampDouble(message.value.doubleValue, kMinCustomSeconds, kMaxCustomSeconds);
      // The custom length is kept under any choice, but takes effect at once only under the custom
      // one; otherwise it waits until that choice is made.
      if (s.windowChoice == kWindowChoiceCustom) s.windowSeconds = s.customSeconds;
      return true;
    case kSetBlockMode:
      s.blockMode = message.value.boolValue;
      return true;
    default:
      return false;
  }
}

void FetchFunctionName(const SettingsView& s, Str255& name) {
  HostGetIndString(s.stringList, 1, name);
}

void FetchSourceTitle(const SettingsView& s, int16_t titleIndex, TitleRecord& record) {
  record.flag = true;
  Str255 title;
  HostGetIndString(s.stringList, titleIndex, title);
  Str255 sourceTitle;
  HostGetChannelTitle(s.sourceChannel, sourceTitle);
  HostInsertParam(title, sourceTitle);
  Str255Copy(record.title, title);
}

bool SourceHasData(const SettingsView& s, int16_t block) {
  // This query can change the settings: the flag is corrected first, so that the test below asks
  // about the kind of data that will be read.
  KeepOwnSourceRaw(s);
  if (s.sourceChannel <= 0 || s.sourceChannel > ChannelCount()) return false;
  return s.useComputed ? DocHasComputedData(s.sourceChannel, block)
                       : DocHasRawData(s.sourceChannel, block);
}

void FetchSourceChannelInfo(const SettingsView& s, int16_t block, ChannelInfo& info) {
  if (s.useComputed) {
    DocGetComputedChannelInfo(s.sourceChannel, block, &info);
  } else {
    DocGetRawChannelInfo(s.sourceChannel, block, &info);
  }
  // Set after the fetch, so that the host's filling of the record cannot overwrite the mark.
  info.fromSource = 1;
}

void FetchSourceScaling(const SettingsView& s, int16_t block, ScalingInfo& scaling) {
  if (s.useComputed) {
    DocGetComputedScaling(s.sourceChannel, block, &scaling);
  } else {
    DocGetRawScaling(s.sourceChannel, block, &scaling);
  }
}

bool ReadsChannel(const SettingsView& s, int16_t channel, int16_t kind) {
  if (channel != s.sourceChannel) return false;
  // Exactly one kind matches for the source channel; the other kind of the same channel answers
  // false.
  return s.useComputed ? kind == kDataComputed : kind == kDataRaw;
}
