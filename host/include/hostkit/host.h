// The reference host: owns the module, its service table and the document, makes the entry
// calls one at a time, serves the module's service calls and checks its side of the contract.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "abi/entry.h"
#include "hostkit/contract_checks.h"
#include "hostkit/dialog_runner.h"
#include "hostkit/document.h"
#include "hostkit/function.h"
#include "hostkit/handle_pool.h"
#include "hostkit/module.h"
#include "hostkit/service_table.h"
#include "hostkit/setting_router.h"

namespace hostkit {

enum class BusyEvent { Begin, End, ShowCursor, SpinCursor };
// Told of every busy service call; value is the argument of the cursor calls, else 0.
using ProgressCallback = std::function<void(BusyEvent event, int32_t value)>;

// What a breach does besides being recorded: nothing (the breaches are collected and reported
// at the end), stop where it happens (SIGTRAP, which a debugger catches), or abort. Each but
// Collect prints the sentence to stderr first.
enum class OnBreach { Collect, Trap, Abort };

// The mode that HOSTKIT_ON_BREACH (collect, trap or abort) names; Collect when it is unset.
// Throws HostError naming the variable for any other value.
OnBreach OnBreachFromEnvironment();

// Test and environment knobs, read by the services.
struct HostKnobs {
  int failAllocationAt = 0;  // the k-th HostNewHandle from now answers null; 0: none fails
  int abortAtPoll = 0;       // the k-th HostUserAborted from now answers true; 0: never
  // The k-th HostGetRawData or HostGetComputedData from now answers null; 0: none fails.
  int failFetchAt = 0;
  // The k-th service call from now throws HostError before it does anything; 0: none throws.
  int throwAtCall = 0;
  bool documentAvailable = true;     // false: HostGetDocument answers null
  bool samplingFlag = false;         // the answer of HostQueryFlag(56)
  bool printErrors = false;          // HostReportError also prints to stderr
  bool alignTrailing = false;        // alignTrailing of the selector 8 calls of computed()
  std::set<int16_t> refusedDialogs;  // HostLoadDialog answers null for these resource IDs
  ProgressCallback progress;
  OnBreach onBreach = OnBreach::Collect;  // a host starts with OnBreachFromEnvironment()
  // Samples before and after a block that a channel's windows reach into the computed data
  // it reads: only the blocks of the source within that reach are computed for the block,
  // and the others are let go, so that memory does not grow with the stretch. 0: every block
  // of the stretch. A call that reads beyond it fails with HostError.
  int32_t computedReach = 0;
};

// The answers of a function channel for one block, got before the calls that need them.
struct FunctionAnswers {
  bool hasData = false;
  ChannelInfo info{};
  UnitsInfo units{};
};

class Host {
 public:
  // One host at a time: a second one while the first lives throws HostError.
  explicit Host(std::unique_ptr<Module> module);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Document& document() { return document_; }
  const Module& module() const { return *module_; }
  const HostServiceTable& serviceTable() const { return table_.table(); }
  HostKnobs& knobs() { return knobs_; }
  // Set from anywhere (a signal handler too); HostUserAborted answers true while it is.
  std::atomic<bool>& abortFlag() { return abortFlag_; }

  // Each breach of the contract as a sentence that names it, in order.
  const std::vector<std::string>& breaches() const { return breaches_; }
  // The same breaches with the rule each one broke.
  const std::vector<Breach>& breachRecords() const { return records_; }
  void clearBreaches() {
    breaches_.clear();
    records_.clear();
  }
  // Contract checks are on unless turned off here.
  void setChecks(bool on) { checksOn_ = on; }
  // The service that threw at the point of HostKnobs::throwAtCall; empty until one has.
  const std::string& injectedThrow() const { return injectedThrow_; }
  void injectThrow(const std::string& service) { injectedThrow_ = service; }
  // The messages of HostReportError, as UTF-8, in order.
  const std::vector<std::string>& reportedErrors() const { return errors_; }
  // The setting messages that the module sent and the host delivered back as selector 10,
  // with their local codes, in order.
  const std::vector<SettingRouter::Pending>& deliveredSettings() const { return delivered_; }
  void clearDeliveredSettings() { delivered_.clear(); }
  // The dialogs given to the module and the script they are run with.
  DialogRunner& dialogs() { return dialogs_; }

  // Wall-clock time spent inside the module's entries so far, in seconds (the services the
  // module calls included).
  double secondsInEntries() const { return std::chrono::duration<double>(inEntries_).count(); }

  // One entry call: the active host for its duration, the module's resource file current,
  // the contract checks at its end, then the setting messages it sent delivered.
  intptr_t call(Function function, int16_t selector, SelectorParams& params);

  // Selector 0 to every function, each with a distinct non-zero reference.
  void assignExtensionRefs();
  int16_t extensionRef(Function function) const { return refs_[FunctionIndex(function)]; }
  int32_t interfaceCode(Function function);
  // Selector 6: makes the channel show the function. Answers whether a settings handle came
  // back; the host owns it from then on.
  bool showFunction(int16_t channel, Function function);
  // The function's answers for a channel that shows one (HostError otherwise). Texts UTF-8.
  std::string functionName(int16_t channel);
  std::string sourceTitle(int16_t channel);
  void applySetting(int16_t channel, uint16_t localCode, SettingValue value);
  // Selector 9: the settings dialog of a channel that shows a function, run with the dialog
  // script; answers whether the module says the user confirmed it.
  bool settingsDialog(int16_t channel);
  bool hasData(int16_t channel, int16_t block);
  ChannelInfo channelInfo(int16_t channel, int16_t block);
  UnitsInfo units(int16_t channel, int16_t block);
  bool usesChannel(int16_t channel, int16_t other, int16_t kind);
  // What the channel shows in a block: its raw samples, or for a function channel the output
  // of selector 8 over the whole block (cached until its settings or a channel it reads
  // change). Empty when there are none.
  std::vector<float> computed(int16_t channel, int16_t block);
  // The same samples where the host keeps them, for the caller to read or change in place:
  // valid until forgetComputed() of that block, the next change of the document or of the
  // channel's settings, or (for raw samples) the next entry call.
  std::span<float> computedInPlace(int16_t channel, int16_t block);
  // Gives back the cached output of a function channel's block once the caller has it (it is
  // computed again if asked for).
  void forgetComputed(int16_t channel, int16_t block);
  // Selector 14 with an event code to a function channel, the answers of the function
  // channels it reads for block -1 got first.
  void samplingEvent(int16_t channel, int16_t eventCode);
  // Selector 15 to a function channel; the block's settings field is filled in here.
  void computeSampling(int16_t channel, const ComputeSamplingParams& block);

  // Used by the services.

  // The host whose entry call is running, or null.
  static Host* active() { return active_; }
  // The host that lives, or null.
  static Host* living() { return living_; }
  void breach(const Breach& record);
  ContractChecks& checks() { return checks_; }
  SettingRouter& settingRouter() { return router_; }
  DocumentRef documentRef() { return reinterpret_cast<DocumentRef>(&document_); }
  void reportError(const std::string& utf8);
  // The function an extension reference was given to.
  std::optional<Function> functionOf(int32_t extensionRef) const;
  // Computed data of a function channel got before the call; null when there are none.
  Handle cachedOutput(int16_t channel, int16_t block) const;
  const FunctionAnswers* cachedAnswers(int16_t channel, int16_t block) const;
  // The running call asked for computed data that cachedOutput lacked.
  void missedComputed(int16_t channel, int16_t block);
  // The resource bracket of HostBegin/EndExtensionResources.
  void beginExtensionResources(int32_t extensionRef);
  void endExtensionResources(int32_t extensionRef);
  // Handles given to HostAdoptHandle; the host disposes of them when it goes.
  void adopt(Handle handle) { adopted_.insert(handle); }

 private:
  struct FunctionCache {
    std::map<int16_t, Handle> outputs;
    std::map<int16_t, FunctionAnswers> answers;
    std::set<int16_t> reads;  // function channels whose computed data it reads
  };

  const Document::Shown& requireShown(int16_t channel) const;
  intptr_t callChannel(int16_t channel, int16_t selector, SelectorParams& params);
  void deliverSettingMessages();
  void sendSetting(int16_t channel, uint16_t localCode, const SettingValue& value);

  // The computed chain, worked out before the calls that need it.
  void dropStaleCaches();
  void invalidate(int16_t channel);
  void prepareReads(int16_t channel, int16_t block, bool withData);
  bool withinReach(int16_t block, int16_t other) const;
  Handle ensureComputed(int16_t channel, int16_t block);
  const FunctionAnswers* ensureAnswers(int16_t channel, int16_t block);
  FunctionAnswers askAnswers(int16_t channel, int16_t block);
  void disposeCache(FunctionCache& cache);

  static Host* active_;
  static Host* living_;

  std::unique_ptr<Module> module_;
  ServiceTable table_;
  Document document_;
  HostKnobs knobs_;
  std::atomic<bool> abortFlag_{false};
  std::chrono::steady_clock::duration inEntries_{};
  bool checksOn_ = true;
  std::vector<std::string> breaches_;
  std::vector<Breach> records_;
  std::vector<std::string> errors_;
  std::string injectedThrow_;
  std::vector<SettingRouter::Pending> delivered_;
  ContractChecks checks_;
  DialogRunner dialogs_;
  SettingRouter router_;
  std::array<int16_t, kFunctionCount> refs_{};
  bool delivering_ = false;
  std::vector<int16_t> resourceStack_;
  std::set<Handle> adopted_;
  // Output blocks given back, for the next ones: one block of every function channel is
  // computed before they go back.
  HandlePool outputSpares_{size_t(Document::kMaxChannels)};
  std::map<int16_t, FunctionCache> caches_;
  std::map<int16_t, uint64_t> generations_;  // counts the invalidations of each channel
  std::set<int16_t> preparing_;
  // Computed data (channel, block) left out by computedReach that a call asked for.
  std::optional<std::pair<int16_t, int16_t>> beyondReach_;
  uint64_t cachedRevision_ = 0;
};

}  // namespace hostkit
