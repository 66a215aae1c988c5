// Operations on a settings record that both functions perform alike.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/types.h"
#include "framework/settings_view.h"

// The host's channel count; a channel c is valid when 0 < c <= it.
int32_t ChannelCount();

// The source is read raw whenever it is the channel's own.
void KeepOwnSourceRaw(const SettingsView& s);

// Applies a setting code that both functions know (8193 to 8197); false for any other.
bool ApplySharedSetting(const SettingsView& s, const SettingMessage& message);

void FetchFunctionName(const SettingsView& s, Str255& name);

// The title template (item titleIndex of the string list) with the source's title inserted.
void FetchSourceTitle(const SettingsView& s, int16_t titleIndex, TitleRecord& record);

bool SourceHasData(const SettingsView& s, int16_t block);

// The source's channel information, marked as taken over from the source.
void FetchSourceChannelInfo(const SettingsView& s, int16_t block, ChannelInfo& info);

// The source's scaling for a block, raw or computed as the settings say.
void FetchSourceScaling(const SettingsView& s, int16_t block, ScalingInfo& scaling);

bool ReadsChannel(const SettingsView& s, int16_t channel, int16_t kind);
