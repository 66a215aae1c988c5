/*
 * Calls the module's entry functions and wraps each call in bookkeeping. Host::call refuses to
 * nest, describes the call to checks_, switches to the module's resource file and undoes all this
 * afterwards, even when the entry throws. Setting messages waiting in router_ are delivered once
 * the call is closed. Breaches arrive at Host::breach through the callback given to checks_, and
 * the destructor disposes of the handles the host has come to own.
 */
#include "hostkit/host.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostkit/error.h"
#include "toolbox/memory.h"
#include "toolbox/resources.h"

namespace hostkit {

Host* Host::active_ = nullptr;
Host* Host::living_ = nullptr;

// An unset variable means collect; an unknown word throws instead of falling back to it.
OnBreach OnBreachFromEnvironment() {
  const char* value = std::getenv("HOSTKIT_ON_BREACH");
  if (value == nullptr || std::strcmp(value, "collect") == 0) return OnBreach::Collect;
  if (std::strcmp(value, "trap") == 0) return OnBreach::Trap;
  if (std::strcmp(value, "abort") == 0) return OnBreach::Abort;
  throw HostError(std::string("HOSTKIT_ON_BREACH is collect, trap or abort, not \"") + value +
                  "\"");
}

Host::Host(std::unique_ptr<Module> module)
    : module_(std::move(module)), checks_([this](const Breach& b) { breach(b); }) {
  if (!module_) throw HostError("a host needs a module");
  if (living_ != nullptr) throw HostError("only one host may live at a time");
  knobs_.onBreach = OnBreachFromEnvironment();
  // Set last, because a constructor that throws runs no destructor to clear it again.
  living_ = this;
}

Host::~Host() {
  // Everything the host owns, each handle once.
  std::set<Handle> owned(adopted_);
  owned.insert(checks_.leaked().begin(), checks_.leaked().end());
  for (int16_t channel : document_.functionChannels()) {
    owned.insert(document_.shown(channel)->settings);
  }
  for (auto& [channel, cache] : caches_) disposeCache(cache);
  for (Handle handle : owned) {
    // Handles that are no longer live are passed over, so none is disposed of twice.
    if (IsLiveHandle(handle)) DisposeHandle(handle);
  }
  living_ = nullptr;
}

void Host::breach(const Breach& record) {
  if (!checksOn_) return;
  breaches_.push_back(record.sentence);
  records_.push_back(record);
  // The record is stored before this point, so it is kept in each mode; collecting prints nothing.
  if (knobs_.onBreach == OnBreach::Collect) return;
  std::fprintf(stderr, "contract breach: %s\n", record.sentence.c_str());
  std::fflush(stderr);
  if (knobs_.onBreach == OnBreach::Trap) {
    std::raise(SIGTRAP);
  } else {
    std::abort();
  }
}

void Host::reportError(const std::string& utf8) {
  errors_.push_back(utf8);
  if (knobs_.printErrors) std::fprintf(stderr, "module reports: %s\n", utf8.c_str());
}

intptr_t Host::call(Function function, int16_t selector, SelectorParams& params) {
  if (active_ != nullptr) {
    throw HostError(std::string("entry calls never nest: selector ") + std::to_string(selector) +
                    " of " + FunctionLabel(function) + " was asked during " + checks_.callLabel());
  }
  CallInfo info;
  info.function = function;
  info.selector = selector;
  info.extensionRef = extensionRef(function);
  if (selector >= kSelFunctionName && selector <= kLastSelector) {
    info.settings = params.functionName.settings;  // bytes 0 to 3 of every such block
  }
  if (selector == kSelComputeRecorded) info.ownData = params.computeRecorded.ownData;
  if (selector == kSelSamplingEvent) info.eventCode = params.samplingEvent.eventCode;

  int16_t before = CurResFile();
  if (module_->resourceFile() > 0) UseResFile(module_->resourceFile());
  checks_.beginCall(info);
  dialogs_.beginCall();
  active_ = this;
  // Shared by the normal and the throwing way out. dialogs_ is handed checks_, so it ends first,
  // while the call is still open there. Clearing resourceStack_ drops files left by a begin
  // without its end, and before brings back the caller's file.
  auto finish = [&] {
    dialogs_.endCall(checks_, selector == kSelSettingsDialog);
    checks_.endCall();
    active_ = nullptr;
    document_.trimCache();
    resourceStack_.clear();
    if (before > 0) UseResFile(before);
  };
  intptr_t result;
  const auto entered = std::chrono::steady_clock::now();
  try {
    result = module_->entry(function)(selector, &params, &table_.table());
  } catch (...) {
    // On this path nothing is delivered and the time is not counted; messages still pending wait
    // for a later delivery.
    finish();
    throw;
  }
  inEntries_ += std::chrono::steady_clock::now() - entered;
  if (selector == kSelNewSettings && result != 0) {
    // The new settings are reported while the call is still open in checks_.
    checks_.handedOver(reinterpret_cast<Handle>(result));
  }
  // Must come before the delivery: with active_ still set, an entry call made there would be
  // refused as nested.
  finish();
  deliverSettingMessages();
  return result;
}

void Host::deliverSettingMessages() {
  // A delivery that leads back here returns at once, and the outer loop picks up the new messages.
  // This keeps the stack flat.
  if (delivering_) return;
  delivering_ = true;
  // A function that answers each message with another one would never end.
  constexpr int kMaxRound = 10000;
  int delivered = 0;
  while (router_.hasPending()) {
    SettingRouter::Pending message = router_.takeNext();
    // Message 10001 is taken but not sent; it is dropped together with those behind it.
    if (++delivered > kMaxRound) {
      breach({BreachKind::SettingMessagesEndless,
              "The module kept sending setting messages while they were delivered; the rest "
              "were dropped."});
      while (router_.hasPending()) router_.takeNext();
      break;
    }
    delivered_.push_back(message);
    sendSetting(message.channel, message.localCode, message.value);
  }
  delivering_ = false;
}

// A ref of 0 matches nothing, even where refs_ itself holds 0.
std::optional<Function> Host::functionOf(int32_t extensionRef) const {
  for (Function function : kFunctions) {
    if (extensionRef != 0 && refs_[FunctionIndex(function)] == extensionRef) return function;
  }
  return std::nullopt;
}

void Host::beginExtensionResources(int32_t extensionRef) {
  checks_.beganResources(extensionRef);
  // Remembering the current file on a stack lets begin and end pairs nest, each end going back to
  // the file before its begin.
  resourceStack_.push_back(CurResFile());
  if (module_->resourceFile() > 0) UseResFile(module_->resourceFile());
}

void Host::endExtensionResources(int32_t extensionRef) {
  // An end that checks_ turns down leaves the stack and the current file untouched.
  if (!checks_.endedResources(extensionRef)) return;
  int16_t previous = resourceStack_.back();
  resourceStack_.pop_back();
  if (previous > 0) UseResFile(previous);
}

// Null covers both a channel without a cache and a block without an output in it.
Handle Host::cachedOutput(int16_t channel, int16_t block) const {
  auto cache = caches_.find(channel);
  if (cache == caches_.end()) return nullptr;
  auto output = cache->second.outputs.find(block);
  return output == cache->second.outputs.end() ? nullptr : output->second;
}

// The pointer leads into the cache itself, so it is good for no longer than that entry.
const FunctionAnswers* Host::cachedAnswers(int16_t channel, int16_t block) const {
  auto cache = caches_.find(channel);
  if (cache == caches_.end()) return nullptr;
  auto answers = cache->second.answers.find(block);
  return answers == cache->second.answers.end() ? nullptr : &answers->second;
}

}  // namespace hostkit
