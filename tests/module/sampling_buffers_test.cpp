// The new samples of a selector 15 call as indices and as runs of consecutive indices.
#include <gtest/gtest.h>

#include <vector>

#include "framework/sampling_buffers.h"

namespace {

// Each case gives the previous and newest index of a circular buffer and the runs that should
// cover the samples between them. The samples start just after previous and end with newest, so 7
// to 2 in a buffer of 10 gives 8, 9 and then 0, 1, 2. Equal indices mean a whole turn, not an
// empty one, and indices outside the buffer give no runs.
TEST(SamplingBuffers, RunsHoldTheNewIndicesInOrder) {
  struct Case {
    const char* why;
    int16_t previous;
    int16_t newest;
    int16_t length;
    std::vector<std::vector<int32_t>> runs;  // first and count of each run
  } cases[] = {
      {"one sample", 3, 4, 10, {{4, 1}}},
      {"to the end", 3, 9, 10, {{4, 6}}},
      {"from the start", 9, 2, 10, {{0, 3}}},
      {"across the end", 7, 2, 10, {{8, 2}, {0, 3}}},
      {"a whole turn", 5, 5, 10, {{6, 4}, {0, 6}}},
      {"a whole turn from the end", 9, 9, 10, {{0, 10}}},
      {"a buffer of one", 0, 0, 1, {{0, 1}}},
      {"newest beyond the buffer", 3, 10, 10, {}},
      {"previous below zero", -1, 2, 10, {}},
      {"no buffer", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int32_t>> runs;
    std::vector<int32_t> fromRuns;
    ForEachNewRun(c.previous, c.newest, c.length, [&](int32_t first, int32_t count) {
      runs.push_back({first, count});
      for (int32_t k = 0; k < count; ++k) fromRuns.push_back(first + k);
    });
    std::vector<int32_t> indices;
    ForEachNewSample(c.previous, c.newest, c.length, [&](int32_t idx) { indices.push_back(idx); });
    EXPECT_EQ(runs, c.runs) << c.why;
    // Expanding the runs must give the same order that ForEachNewSample visits, so the two walks
    // cannot drift apart.
    EXPECT_EQ(fromRuns, indices) << c.why;
  }
}

}  // namespace
