// Bookkeeping of what the module does during one entry call, and the sentences that name each
// breach of its side of the contract: data blocks got and released, handles made and kept,
// locks, busy brackets and resource brackets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "abi/types.h"
#include "hostkit/breach.h"
#include "hostkit/function.h"

namespace hostkit {

enum class DataKind { Raw, Computed };

// What the host knows about the entry call in progress.
struct CallInfo {
  Function function = Function::RMS;
  int16_t selector = 0;
  int16_t extensionRef = 0;
  Handle settings = nullptr;  // selectors 7 to 17
  Handle ownData = nullptr;   // selector 8
  int16_t eventCode = 0;      // selector 14
};

class ContractChecks {
 public:
  using Sink = std::function<void(const Breach&)>;
  explicit ContractChecks(Sink breach) : breach_(std::move(breach)) {}

  void beginCall(const CallInfo& call);
  // Runs the checks of the end of the call, and undoes the locks left.
  void endCall();
  bool inCall() const { return inCall_; }
  const CallInfo& call() const { return call_; }
  // "the RMS selector 8 call".
  std::string callLabel() const;
  // Records a breach of the call in progress.
  void breach(BreachKind kind, const std::string& sentence) const;

  // Data blocks. raw is the document's raw data handle of that channel and block (null for
  // computed data), so that a release of ownData can be told.
  void gotData(DataKind kind, int16_t channel, int16_t block, Handle data);
  void releasedData(DataKind kind, int16_t channel, int16_t block, Handle raw);

  // Handles of HostNewHandle. disposing answers whether the module made the handle (the
  // caller then disposes of it); handedOver takes the settings handle of selector 6.
  void madeHandle(Handle handle, int32_t size);
  bool disposing(Handle handle);
  void adopting(Handle handle);
  void handedOver(Handle settings);
  // Handles the module kept against the rules; the host disposes of them when it goes.
  const std::set<Handle>& leaked() const { return leaked_; }

  void locked(Handle handle);
  // Answers whether the handle was locked in this call.
  bool unlocking(Handle handle);

  void beganBusy();
  void endedBusy();
  void busyCursor(const char* service);

  // Resource brackets: began answers nothing, ended whether a bracket was open.
  void beganResources(int32_t extensionRef);
  bool endedResources(int32_t extensionRef);
  int openResourceBrackets() const { return static_cast<int>(resourceBrackets_.size()); }

 private:
  struct Made {
    int32_t size;
    Handle samplingOwner;  // settings of the selector 14 call that made it, or null
  };
  using DataKey = std::tuple<DataKind, int16_t, int16_t>;

  static std::string DataName(const DataKey& key);

  Sink breach_;
  bool inCall_ = false;
  CallInfo call_;
  std::set<DataKey> held_;
  std::set<DataKey> refused_;  // gets that answered null: a release is allowed, not needed
  std::map<Handle, Made> made_;
  std::set<Handle> leaked_;
  std::map<Handle, int> locks_;
  int busyDepth_ = 0;
  std::vector<int32_t> resourceBrackets_;
};

}  // namespace hostkit
