/*
 * Checks one entry call at a time against the rules for what the module borrows, makes and
 * brackets, and reports a broken rule as a breach sentence. beginCall() empties the per-call
 * tallies, the notices sent as services are used change them, and endCall() reports what is still
 * open. Handles the module made are tracked across calls, since those made during sampling may
 * outlive the call that made them.
 */
#include "hostkit/contract_checks.h"

#include "abi/selectors.h"
#include "toolbox/memory.h"

namespace hostkit {

namespace {

std::string HandleName(int32_t size) {
  return "the handle of " + std::to_string(size) + " bytes from HostNewHandle";
}

}  // namespace

// made_ and leaked_ are not emptied here: a handle made in a sampling event may live on, and a
// leaked one may still be disposed of in a later call.
void ContractChecks::beginCall(const CallInfo& call) {
  call_ = call;
  inCall_ = true;
  held_.clear();
  refused_.clear();
  locks_.clear();
  busyDepth_ = 0;
  resourceBrackets_.clear();
}

std::string ContractChecks::callLabel() const {
  return std::string("the ") + FunctionLabel(call_.function) + " selector " +
         std::to_string(call_.selector) + " call";
}

void ContractChecks::breach(BreachKind kind, const std::string& sentence) const {
  // inCall_ stays set until the last step of endCall(), so the breaches found there still name the
  // call.
  breach_(Breach{kind, inCall_ ? "In " + callLabel() + ", " + sentence : sentence});
}

void ContractChecks::endCall() {
  for (const DataKey& key : held_) {
    breach(BreachKind::BlockNotReleased,
           "the module did not release " + DataName(key) + " before the call ended.");
  }
  held_.clear();
  for (auto it = made_.begin(); it != made_.end();) {
    const Made& made = it->second;
    // A handle made in a sampling event with settings may live until the stop event that carries
    // the same settings; one made in that stop event is due at its end. With a null samplingOwner
    // the handle is due when its own call ends.
    bool mayLive = made.samplingOwner != nullptr &&
                   !(call_.selector == kSelSamplingEvent && call_.eventCode == kSamplingStop &&
                     made.samplingOwner == call_.settings);
    if (mayLive) {
      ++it;
      continue;
    }
    breach(BreachKind::HandleLeaked,
           "the module kept " + HandleName(made.size) +
               (made.samplingOwner ? " made during sampling after the stop event" : "") +
               ": it was neither disposed of, adopted nor returned as settings.");
    // Remembering the handle lets a later disposal pass in disposing() without a second breach.
    leaked_.insert(it->first);
    it = made_.erase(it);
  }
  for (auto& [handle, count] : locks_) {
    breach(BreachKind::LockUnbalanced, "the module left a handle locked " + std::to_string(count) +
                                           (count == 1 ? " time" : " times") +
                                           " without HostUnlockHandle.");
    // One HUnlock per lock still counted: a handle locked three times and unlocked once is
    // reported as 2 times and unlocked twice here.
    for (int i = 0; i < count; ++i) HUnlock(handle);
  }
  locks_.clear();
  if (busyDepth_ > 0) {
    breach(BreachKind::BusyUnbalanced, "HostBeginBusy was called " + std::to_string(busyDepth_) +
                                           " more times than HostEndBusy.");
  }
  busyDepth_ = 0;
  if (!resourceBrackets_.empty()) {
    breach(BreachKind::ResourceBracketUnbalanced, "HostBeginExtensionResources was left open " +
                                                      std::to_string(resourceBrackets_.size()) +
                                                      " times without HostEndExtensionResources.");
  }
  resourceBrackets_.clear();
  inCall_ = false;
}

std::string ContractChecks::DataName(const DataKey& key) {
  auto [kind, channel, block] = key;
  return std::string(kind == DataKind::Raw ? "raw" : "computed") + " data of channel " +
         std::to_string(channel) + ", block " + std::to_string(block);
}

void ContractChecks::gotData(DataKind kind, int16_t channel, int16_t block, Handle data) {
  DataKey key{kind, channel, block};
  if (data == nullptr) {
    // A refused get is remembered because releasing that block is accepted too. A null answer for
    // data already held changes nothing, so the release owed still stands.
    if (!held_.count(key)) refused_.insert(key);
  } else {
    held_.insert(key);
    refused_.erase(key);
  }
}

void ContractChecks::releasedData(DataKind kind, int16_t channel, int16_t block, Handle raw) {
  DataKey key{kind, channel, block};
  // This test comes first, so a block the module did get can be released even when its handle is
  // also the ownData of the call.
  if (held_.erase(key) || refused_.erase(key)) return;
  if (kind == DataKind::Raw && call_.selector == kSelComputeRecorded && raw != nullptr &&
      raw == call_.ownData) {
    breach(BreachKind::OwnDataReleased, "the module released the ownData of the selector 8 call (" +
                                            DataName(key) + "), which it never gets.");
    return;
  }
  breach(BreachKind::BlockReleasedUnheld,
         "the module released " + DataName(key) + ", which it did not hold.");
}

void ContractChecks::madeHandle(Handle handle, int32_t size) {
  bool sampling = call_.selector == kSelSamplingEvent;
  made_[handle] = Made{size, sampling ? call_.settings : nullptr};
}

bool ContractChecks::disposing(Handle handle) {
  // Disposal ends the locks too; otherwise endCall() would report them and unlock a handle that is
  // gone.
  locks_.erase(handle);
  if (made_.erase(handle)) return true;
  if (leaked_.erase(handle)) return true;
  breach(BreachKind::ForeignHandleDisposed,
         "the module disposed of a handle that it did not make with HostNewHandle" +
             std::string(handle == nullptr ? " (null)." : "."));
  return false;
}

void ContractChecks::adopting(Handle handle) {
  made_.erase(handle);
}

void ContractChecks::handedOver(Handle settings) {
  made_.erase(settings);
}

void ContractChecks::locked(Handle handle) {
  ++locks_[handle];
}

bool ContractChecks::unlocking(Handle handle) {
  auto found = locks_.find(handle);
  if (found == locks_.end()) {
    breach(BreachKind::LockUnbalanced,
           "the module unlocked a handle that it had not locked in this call.");
    return false;
  }
  if (--found->second == 0) locks_.erase(found);
  return true;
}

void ContractChecks::beganBusy() {
  ++busyDepth_;
}

void ContractChecks::endedBusy() {
  if (busyDepth_ == 0) {
    breach(BreachKind::BusyUnbalanced, "HostEndBusy was called with no busy bracket open.");
    return;
  }
  --busyDepth_;
}

void ContractChecks::busyCursor(const char* service) {
  if (busyDepth_ == 0) {
    breach(BreachKind::BusyCursorOutsideBracket,
           std::string(service) + " was called outside a HostBeginBusy/HostEndBusy bracket.");
  }
}

void ContractChecks::beganResources(int32_t extensionRef) {
  if (extensionRef != call_.extensionRef) {
    breach(BreachKind::ResourceBracketWrongExtension,
           "HostBeginExtensionResources named extension " + std::to_string(extensionRef) +
               ", not the caller's extension " + std::to_string(call_.extensionRef) + ".");
  }
  // The named extension is pushed even when it is wrong, and the end is judged against it: for
  // caller 3, a begin and an end both naming 5 give one breach, not two.
  resourceBrackets_.push_back(extensionRef);
}

bool ContractChecks::endedResources(int32_t extensionRef) {
  if (resourceBrackets_.empty()) {
    breach(BreachKind::ResourceBracketUnbalanced,
           "HostEndExtensionResources was called with no HostBeginExtensionResources open.");
    return false;
  }
  if (extensionRef != resourceBrackets_.back()) {
    breach(BreachKind::ResourceBracketWrongExtension,
           "HostEndExtensionResources named extension " + std::to_string(extensionRef) + ", not " +
               std::to_string(resourceBrackets_.back()) + " of its bracket.");
  }
  resourceBrackets_.pop_back();
  return true;
}

}  // namespace hostkit
