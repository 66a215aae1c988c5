// Fault injection through the reference host's knobs: the four kinds of fault point, one run of
// the real module in a host of its own with one point failing, and what the run leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/host.h"

enum class Fault {
  Allocation,  // HostNewHandle answers null
  Fetch,       // HostGetRawData or HostGetComputedData answers null
  Abort,       // HostUserAborted answers true
  Throw,       // a service throws
};

inline constexpr Fault kAllFaults[] = {Fault::Allocation, Fault::Fetch, Fault::Abort, Fault::Throw};

// How many points of each fault a run passes.
struct FaultPoints {
  int allocation = 0;
  int fetch = 0;
  int abort = 0;
  int throws = 0;

  int Of(Fault fault) const;
};

std::string FaultName(Fault fault);
void PrintTo(Fault fault, std::ostream* out);

// Item 1 of the module's string list 2015, which the dispatcher reports for an exception.
std::string EscapedFailureMessage();

// One run of the real module in a fresh host, with the k-th point of one fault armed.
class FaultRun {
 public:
  // k = kCount fails no point and counts them instead. modulePath: a copy of the module with a
  // resource file of its own beside it, in place of the module as built.
  static constexpr int kCount = 0;
  FaultRun(Fault fault, int k, const std::string& modulePath = {});

  hostkit::Host& host() { return *host_; }
  hostkit::Document& doc() { return host_->document(); }

  // Arms the fault for what follows; the points are counted from here. Disarm stops it and
  // takes note of the breaches and reports so far.
  void Arm();
  void Disarm();
  // The points passed while armed (only while counting).
  int points() const { return points_; }
  // Whether the k-th point came while armed.
  bool fired() const { return fired_; }
  size_t breachesWhenDisarmed() const { return breaches_; }
  const std::vector<std::string>& reportsWhenDisarmed() const { return reports_; }

  // Selector 8 over start..end - 1 of a block into an output that starts as fill; answers the
  // whole output.
  std::vector<float> Request(int16_t channel, int16_t block, int16_t start, int16_t end,
                             float fill);

 private:
  int& knob();

  Fault fault_;
  int k_;
  int points_ = 0;
  bool armed_ = false;
  bool fired_ = false;
  size_t breaches_ = 0;
  std::vector<std::string> reports_;
  std::unique_ptr<hostkit::Host> host_;
};

// What the toolbox holds, to tell what a run left behind once its host is gone.
struct ToolboxLoad {
  int32_t handles;
  int32_t dialogs;
  int32_t filtersUndisposed;
  int32_t themeStates;

  static ToolboxLoad Now();
  ToolboxLoad operator-(const ToolboxLoad& before) const;
  bool operator==(const ToolboxLoad&) const = default;
};
void PrintTo(const ToolboxLoad& load, std::ostream* out);

// Whether a breach is one that a service which throws leaves behind: the module cannot call
// the host while the host's exception unwinds its frames (a second exception there would end
// the process), so what it got from the host and had not yet given back stays with the host,
// which takes it back at the end of the call: data blocks not released, the busy and resource
// brackets left open, handles of HostNewHandle neither disposed of nor handed over, handles left
// locked, and dialogs of HostLoadDialog disposed of without being hidden (platform objects that
// need no service to go, the module gives back as the failure passes).
bool LeftByAThrow(const std::string& breach);

// What a throw from a service leaves in the toolbox. A handle handed to HostAdoptHandle is the
// host's from then on; when the service throws instead of taking it, the handle is the host's
// loss, not the module's.
ToolboxLoad LeftInTheToolboxByAThrowFrom(const std::string& service);

struct WalkOptions {
  std::string modulePath;  // as for FaultRun
};

// The breaches, the reports and the points of a run, gathered before its host goes.
struct RunRecord {
  std::vector<std::string> breachesWhileArmed;  // and before
  std::vector<std::string> breachesAfter;
  std::vector<std::string> reports;  // up to the disarming
  int points = 0;
  bool fired = false;
  std::string thrownBy;  // the service that threw
  ToolboxLoad left{};    // what the toolbox holds more once the run's host is gone
};
RunRecord RecordOf(FaultRun& run);

// Walks k over every point of a run: run(faultRun) once to count the points, which must be the
// expected ones, then once per point, each in a host of its own; check(k, counted outcome, its
// record, faulted outcome, its record) after each. Every run must leave the toolbox as it found
// it (but for what a throw leaves, above), a run with a point failing must reach that point, and
// only a throw may leave breaches, of the kinds above.
template <class Outcome, class Run, class Check>
void WalkPoints(Fault fault, const FaultPoints& expected, Run run, Check check,
                const WalkOptions& options = {}) {
  const auto walk = [&](int k, Outcome& outcome) {
    const ToolboxLoad before = ToolboxLoad::Now();
    RunRecord record;
    {
      FaultRun faultRun(fault, k, options.modulePath);
      outcome = run(faultRun);
      record = RecordOf(faultRun);
    }
    record.left = ToolboxLoad::Now() - before;
    return record;
  };
  Outcome counted;
  const RunRecord countedRecord = walk(FaultRun::kCount, counted);
  EXPECT_EQ(countedRecord.left, ToolboxLoad{}) << "left behind by the run without faults";
  for (const std::string& breach : countedRecord.breachesWhileArmed) ADD_FAILURE() << breach;
  for (const std::string& breach : countedRecord.breachesAfter) ADD_FAILURE() << breach;
  // A walk over fewer points than expected checks less than it seems to: polls, fetches or
  // service calls came or went.
  EXPECT_EQ(countedRecord.points, expected.Of(fault)) << "points of " << FaultName(fault);
  for (int k = 1; k <= countedRecord.points; ++k) {
    SCOPED_TRACE(FaultName(fault) + " " + std::to_string(k) + " of " +
                 std::to_string(countedRecord.points));
    Outcome faulted;
    const RunRecord record = walk(k, faulted);
    SCOPED_TRACE(record.thrownBy);
    EXPECT_TRUE(record.fired) << "the run did not reach the point";
    EXPECT_EQ(record.left,
              fault == Fault::Throw ? LeftInTheToolboxByAThrowFrom(record.thrownBy) : ToolboxLoad{})
        << "left behind";
    for (const std::string& breach : record.breachesWhileArmed) {
      EXPECT_TRUE(fault == Fault::Throw && LeftByAThrow(breach)) << breach;
    }
    for (const std::string& breach : record.breachesAfter) ADD_FAILURE() << "later: " << breach;
    check(k, counted, countedRecord, faulted, record);
    if (::testing::Test::HasFatalFailure()) break;
  }
}

// After a throw: the reports are those that the run without faults made before it, then the
// dispatcher's one report of the message given.
void ExpectReportsAfterAThrow(const RunRecord& counted, const RunRecord& faulted,
                              const std::string& message = EscapedFailureMessage());
