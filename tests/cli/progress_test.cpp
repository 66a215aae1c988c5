// Progress in a batch: the line names the recording and the whole batch's time left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/progress.h"

namespace {

// Keeps the task text of each advance in order and drops everything else, so the batch test can
// read what BatchProgress passes on to the sink it wraps.
class Tasks : public modhost::ProgressSink {
 public:
  void advance(const std::string& task, size_t, size_t) override { seen.push_back(task); }
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
  std::vector<std::string> seen;
};

TEST(Progress, DurationsAreToldInTheirLargestUnits) {
  // Smaller units are dropped, not rounded up: 7325 s is 2 h 2 min 5 s and is told as "2 h 2 min".
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.2, "0 s"}, {59.4, "59 s"}, {80, "1 min 20 s"}, {3600, "1 h 0 min"}, {7325, "2 h 2 min"}};
  for (const auto& c : cases) EXPECT_EQ(modhost::DurationText(c.seconds), c.text) << c.seconds;
}

TEST(Progress, ABatchNamesTheRecordingAndTheTimeLeftOnceItHasBegun) {
  Tasks tasks;
  modhost::BatchProgress batch(tasks, 300);
  batch.beginFile(1, 3, "a.edf", 100);
  batch.advance("computing", 0, 10);
  batch.beginFile(2, 3, "b.edf", 200);
  batch.advance("computing", 5, 10);
  ASSERT_EQ(tasks.seen.size(), 2u);
  EXPECT_EQ(tasks.seen[0], "recording 1 of 3 (a.edf): computing") << "nothing done, no estimate";
  // The estimate depends on the clock, so only the words on both sides of it are compared.
  EXPECT_EQ(tasks.seen[1].rfind("recording 2 of 3 (b.edf), about ", 0), 0u) << tasks.seen[1];
  EXPECT_NE(tasks.seen[1].find(" left in all: computing"), std::string::npos) << tasks.seen[1];
}

}  // namespace
