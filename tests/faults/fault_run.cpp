/*
 * Runs the module in a host of its own with one fault set for the k-th point of a kind, and
 * gathers what the run leaves behind. Arm loads the host's countdown, the test makes its calls,
 * and Disarm reads the result, clears the countdown and marks how far the breaches and reports had
 * come. A run built with kCount injects nothing and counts the points instead, which tells a test
 * how many values of k there are to try. RecordOf packs up either kind of run, and the remaining
 * helpers judge the reports, breaches and Toolbox objects left by a throw.
 */
#include "fault_run.h"

#include <fstream>
#include <iterator>

#include "abi/selectors.h"
#include "toolbox/appearance.h"
#include "toolbox/dialogs.h"
#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

std::string FaultName(Fault fault) {
  switch (fault) {
    case Fault::Allocation:
      return "HostNewHandle";
    case Fault::Fetch:
      return "data fetch";
    case Fault::Abort:
      return "abort poll";
    case Fault::Throw:
      return "service call that throws";
  }
  return "?";
}

int FaultPoints::Of(Fault fault) const {
  switch (fault) {
    case Fault::Allocation:
      return allocation;
    case Fault::Fetch:
      return fetch;
    case Fault::Abort:
      return abort;
    case Fault::Throw:
      // Throw leaves the switch for the return below it, which also gives the function a value on
      // every path. FaultRun::knob works the same way.
      break;
  }
  return throws;
}

void PrintTo(Fault fault, std::ostream* out) {
  *out << FaultName(fault);
}

// Takes the first string of list 2015 from the module's own resource file, so that the expected
// text follows the module. It is converted from MacRoman to UTF-8 for comparison, and the result
// is empty when the file has no such list.
std::string EscapedFailureMessage() {
  std::ifstream file(hostkit::Module::ResourcePathFor(RMSNOISE_MODULE_PATH), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  for (const Resource& resource : DecodeResourceFile(bytes)) {
    if (resource.type == kStringListType && resource.id == 2015) {
      return MacRomanToUtf8(DecodeStringList(resource.data).at(0));
    }
  }
  return {};
}

FaultRun::FaultRun(Fault fault, int k, const std::string& modulePath)
    : fault_(fault),
      k_(k),
      host_(std::make_unique<hostkit::Host>(std::make_unique<hostkit::Module>(
          modulePath.empty() ? std::string(RMSNOISE_MODULE_PATH) : modulePath))) {
  host_->assignExtensionRefs();
}

// Returns a reference, so that Arm sets, and Disarm reads and clears, the very counter that the
// host runs down.
int& FaultRun::knob() {
  hostkit::HostKnobs& knobs = host_->knobs();
  switch (fault_) {
    case Fault::Allocation:
      return knobs.failAllocationAt;
    case Fault::Fetch:
      return knobs.failFetchAt;
    case Fault::Abort:
      return knobs.abortAtPoll;
    case Fault::Throw:
      break;
  }
  return knobs.throwAtCall;
}

// A countdown that never runs out counts the points it passes.
void FaultRun::Arm() {
  knob() = k_ == kCount ? INT_MAX : k_;
  armed_ = true;
}

void FaultRun::Disarm() {
  // RecordOf disarms once more after a test has done so. Without this return the cleared knob
  // would add INT_MAX to the points of a counting run, or mark a fault as fired that never was.
  if (!armed_) return;
  if (k_ == kCount) {
    // Each point passed takes one off the knob: after 155 points it stands at INT_MAX - 155, and
    // 155 is added. Several armed stretches of one run add up.
    points_ += INT_MAX - knob();
  } else if (knob() == 0) {
    // The countdown reaches 0 only at the k-th point. A run with fewer points leaves a rest, and
    // fired_ stays false.
    fired_ = true;
  }
  knob() = 0;
  armed_ = false;
  // Breaches are marked by their number and reports are copied, so that what the host notes later
  // can be told apart from the armed stretch.
  breaches_ = host_->breaches().size();
  reports_ = host_->reportedErrors();
}

std::vector<float> FaultRun::Request(int16_t channel, int16_t block, int16_t start, int16_t end,
                                     float fill) {
  const int32_t length = doc().blockLength(block);
  Handle output = NewHandle(length * int32_t(sizeof(float)));
  float* out = reinterpret_cast<float*>(*output);
  std::fill(out, out + length, fill);
  SelectorParams p{};
  p.computeRecorded = {doc().shown(channel)->settings,
                       doc().rawData(channel, block),
                       output,
                       0,
                       block,
                       start,
                       end,
                       false};
  host_->call(doc().shown(channel)->function, kSelComputeRecorded, p);
  // The whole block is copied, not just start to end, so a caller can see by the fill value which
  // samples were left alone. The copy must come before the handle is disposed of, since out points
  // into it.
  std::vector<float> result(out, out + length);
  DisposeHandle(output);
  return result;
}

ToolboxLoad ToolboxLoad::Now() {
  const ModalFilterCounts filters = GetModalFilterCounts();
  return {LiveHandleCount(), LiveDialogCount(), filters.created - filters.disposed,
          LiveThemeDrawingStateCount()};
}

// Subtracting the load before a run from the load after it gives what the run left. All zeros
// means nothing stayed behind.
ToolboxLoad ToolboxLoad::operator-(const ToolboxLoad& before) const {
  return {handles - before.handles, dialogs - before.dialogs,
          filtersUndisposed - before.filtersUndisposed, themeStates - before.themeStates};
}

void PrintTo(const ToolboxLoad& load, std::ostream* out) {
  *out << load.handles << " handles, " << load.dialogs << " dialogs, " << load.filtersUndisposed
       << " filter descriptors, " << load.themeStates << " saved theme states";
}

bool LeftByAThrow(const std::string& breach) {
  static const char* const kLeftBehind[] = {
      "the module did not release ",
      " more times than HostEndBusy.",
      " without HostUnlockHandle.",
      "HostBeginExtensionResources was left open ",
      "it was neither disposed of, adopted nor returned as settings.",
      " was shown with HostShowDialog and never hidden with HostHideDialog.",
      // The module disposes of its dialogs as the failure passes, but cannot hide them first.
      " while it was shown, without HostHideDialog.",
  };
  for (const char* words : kLeftBehind) {
    // Breach texts also carry varying names and counts, so a fixed fragment anywhere in the text
    // is enough. A breach that matches none of them is not put down to the throw.
    if (breach.find(words) != std::string::npos) return true;
  }
  return false;
}

ToolboxLoad LeftInTheToolboxByAThrowFrom(const std::string& service) {
  return {service == "HostAdoptHandle" ? 1 : 0, 0, 0, 0};
}

RunRecord RecordOf(FaultRun& run) {
  run.Disarm();
  const std::vector<std::string>& breaches = run.host().breaches();
  // With five breaches in the list and two of them noted by the time of disarming, the first two
  // go into the first list and the other three into the second.
  const auto disarmed = breaches.begin() + long(run.breachesWhenDisarmed());
  return {{breaches.begin(), disarmed},
          {disarmed, breaches.end()},
          run.reportsWhenDisarmed(),
          run.points(),
          run.fired(),
          run.host().injectedThrow()};
}

void ExpectReportsAfterAThrow(const RunRecord& counted, const RunRecord& faulted,
                              const std::string& message) {
  // This must hold before back() and end() - 1 are used below. A failed assertion leaves only this
  // function, and the calling test goes on.
  ASSERT_FALSE(faulted.reports.empty()) << "the throw was not reported";
  EXPECT_EQ(faulted.reports.back(), message);
  const std::vector<std::string> before(faulted.reports.begin(), faulted.reports.end() - 1);
  // Reports before the last must be the ones the counted run began with: against counted A, B the
  // reports A, message pass, while message, message fail. The size check also keeps the range
  // below within the counted reports.
  ASSERT_LE(before.size(), counted.reports.size()) << "reported more than once";
  EXPECT_EQ(before, std::vector<std::string>(counted.reports.begin(),
                                             counted.reports.begin() + long(before.size())));
}
