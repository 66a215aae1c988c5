// The host's operations on the module's functions, each made of entry calls.

#include "hostkit/error.h"
#include "hostkit/host.h"
#include "toolbox/memory.h"
#include "toolbox/text.h"

namespace hostkit {

namespace {

// Extension references: distinct, non-zero, and not small numbers a slip could produce.
constexpr int16_t ExtensionRefFor(Function function) {
  // An index of 2 gives 0x0A03.
  return int16_t(0x0A01 + FunctionIndex(function));
}

// Only the low byte of an answer counts as a Boolean, so 0x1200 is false although the whole value
// is not zero.
bool Truth(intptr_t answer) {
  return (answer & 0xFF) != 0;
}

std::string Utf8Of(const Str255& text) {
  return MacRomanToUtf8(Str255Bytes(text));
}

}  // namespace

void Host::assignExtensionRefs() {
  for (Function function : kFunctions) {
    // Stored before the call, so refs_ already holds the reference while the function is being
    // told of it.
    refs_[FunctionIndex(function)] = ExtensionRefFor(function);
    SelectorParams params{};
    params.setExtensionRef.extensionRef = ExtensionRefFor(function);
    call(function, kSelSetExtensionRef, params);
  }
}

// Keeps the low 32 bits of the pointer-sized answer.
int32_t Host::interfaceCode(Function function) {
  SelectorParams params{};
  return static_cast<int32_t>(call(function, kSelInterfaceCode, params));
}

// Asks for the new settings before touching the old ones, so when the function declines or answers
// a bad handle, the channel goes on showing what it showed. Only success replaces the function and
// its settings.
bool Host::showFunction(int16_t channel, Function function) {
  if (!document_.validChannel(channel)) {
    throw HostError("cannot show a function on channel " + std::to_string(channel) +
                    ": the document has " + std::to_string(document_.channelCount()) + " channels");
  }
  SelectorParams params{};
  params.newSettings.channel = channel;
  Handle settings = reinterpret_cast<Handle>(call(function, kSelNewSettings, params));
  // Null is an ordinary refusal and is not reported; a non-null answer that is not a live handle
  // is a breach.
  if (settings == nullptr) return false;
  if (!IsLiveHandle(settings)) {
    breach({BreachKind::SettingsHandleNotLive,
            std::string("The ") + FunctionLabel(function) +
                " selector 6 call answered a settings handle that is not a live handle."});
    return false;
  }
  // The old settings are released before setShown() overwrites the record that holds their handle.
  if (const auto& old = document_.shown(channel)) DisposeHandle(old->settings);
  document_.setShown(channel, {function, settings});
  // Outputs and answers of the previous function must go, along with those of the channels that
  // read them.
  invalidate(channel);
  return true;
}

// The gate for calls on a channel: it throws when no function is shown, so callers use the
// settings without a check of their own.
const Document::Shown& Host::requireShown(int16_t channel) const {
  const auto& shown = document_.shown(channel);
  if (!shown) throw HostError("channel " + std::to_string(channel) + " shows no function");
  return *shown;
}

intptr_t Host::callChannel(int16_t channel, int16_t selector, SelectorParams& params) {
  return call(requireShown(channel).function, selector, params);
}

// The function writes into a cleared local string, so one that writes nothing yields an empty
// name. The Mac Roman text is converted on the way out.
std::string Host::functionName(int16_t channel) {
  Str255 name{};
  SelectorParams params{};
  params.functionName = {requireShown(channel).settings, &name};
  callChannel(channel, kSelFunctionName, params);
  return Utf8Of(name);
}

std::string Host::sourceTitle(int16_t channel) {
  TitleRecord record{};
  SelectorParams params{};
  params.sourceTitle = {requireShown(channel).settings, &record};
  callChannel(channel, kSelSourceTitle, params);
  return Utf8Of(record.title);
}

void Host::applySetting(int16_t channel, uint16_t localCode, SettingValue value) {
  requireShown(channel);
  sendSetting(channel, localCode, value);
}

// Fills the member of the message that matches the type held in the value. The code and the type
// are not checked against each other here.
void Host::sendSetting(int16_t channel, uint16_t localCode, const SettingValue& value) {
  SettingMessage message{};
  message.code = localCode;
  if (auto* number = std::get_if<int16_t>(&value)) message.value.shortValue = *number;
  if (auto* flag = std::get_if<bool>(&value)) message.value.boolValue = *flag ? 1 : 0;
  if (auto* real = std::get_if<double>(&value)) message.value.doubleValue = *real;
  SelectorParams params{};
  params.applySetting = {requireShown(channel).settings, &message};
  callChannel(channel, kSelApplySetting, params);
  // Done whatever the function answered, since its settings may have changed. Channels that read
  // this one are invalidated too.
  invalidate(channel);
}

bool Host::settingsDialog(int16_t channel) {
  SelectorParams params{};
  params.settingsDialog = {requireShown(channel).settings, channel};
  return Truth(callChannel(channel, kSelSettingsDialog, params));
}

// Asks the function afresh each time instead of using its cached answers. The stale caches go
// first, then the answers of the channels it reads are readied for the call.
bool Host::hasData(int16_t channel, int16_t block) {
  dropStaleCaches();
  Handle settings = requireShown(channel).settings;
  prepareReads(channel, block, false);
  SelectorParams params{};
  params.hasData = {settings, block, 0};
  return Truth(callChannel(channel, kSelHasData, params));
}

ChannelInfo Host::channelInfo(int16_t channel, int16_t block) {
  dropStaleCaches();
  Handle settings = requireShown(channel).settings;
  prepareReads(channel, block, false);
  SelectorParams params{};
  params.channelInfo.settings = settings;
  params.channelInfo.block = block;
  // The function gets the document's info to amend, or cleared info when the document has none for
  // this block.
  params.channelInfo.info = document_.channelInfo(channel, block).value_or(ChannelInfo{});
  callChannel(channel, kSelChannelInfo, params);
  return params.channelInfo.info;
}

UnitsInfo Host::units(int16_t channel, int16_t block) {
  dropStaleCaches();
  Handle settings = requireShown(channel).settings;
  prepareReads(channel, block, false);
  UnitsInfo units = document_.units(channel, block).value_or(UnitsInfo{});
  SelectorParams params{};
  // The function edits the local units through this pointer, so they must outlive the call.
  params.units = {settings, block, 0, 0, &units};
  callChannel(channel, kSelUnits, params);
  return units;
}

// This is an entry call in its own right, which is why prepareReads() makes it before the call
// being prepared and not during it.
bool Host::usesChannel(int16_t channel, int16_t other, int16_t kind) {
  SelectorParams params{};
  params.usesChannel = {requireShown(channel).settings, other, kind};
  return Truth(callChannel(channel, kSelUsesChannel, params));
}

// Returns a copy, which stays valid when the caches change; computedInPlace() lends the samples
// themselves.
std::vector<float> Host::computed(int16_t channel, int16_t block) {
  const std::span<float> samples = computedInPlace(channel, block);
  return std::vector<float>(samples.begin(), samples.end());
}

// The span points into the handle's own memory, so it must not be kept across anything that can
// drop the caches or move or release the handle. It is empty when there is no data.
std::span<float> Host::computedInPlace(int16_t channel, int16_t block) {
  dropStaleCaches();
  if (!document_.validChannel(channel)) {
    throw HostError("channel " + std::to_string(channel) + " is not in the document");
  }
  Handle data =
      document_.shown(channel) ? ensureComputed(channel, block) : document_.rawData(channel, block);
  // Tested before the null check, so that a failed read is reported as an error and not taken for
  // a block without data.
  if (std::optional<std::string> failure = document_.takeReadFailure()) throw HostError(*failure);
  if (data == nullptr) return {};
  // The sample count comes from the handle's size: 4000 bytes are 1000 samples.
  return {reinterpret_cast<float*>(*data), GetHandleSize(data) / sizeof(float)};
}

void Host::samplingEvent(int16_t channel, int16_t eventCode) {
  dropStaleCaches();
  Handle settings = requireShown(channel).settings;
  // Events concern the sampling block, so the answers of the channels read are readied for that
  // one.
  prepareReads(channel, kSamplingBlock, false);
  SelectorParams params{};
  params.samplingEvent = {settings, eventCode, 0};
  callChannel(channel, kSelSamplingEvent, params);
}

// Works on a copy of the caller's block and fills in the settings there, so one block can serve
// several channels in turn. Nothing is prepared or looked up in the caches here.
void Host::computeSampling(int16_t channel, const ComputeSamplingParams& block) {
  SelectorParams params{};
  params.computeSampling = block;
  params.computeSampling.settings = requireShown(channel).settings;
  callChannel(channel, kSelComputeSampling, params);
}

}  // namespace hostkit
