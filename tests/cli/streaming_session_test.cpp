// The session over a recording read by position: the same results as over a recording held in
// memory whatever the cache holds, only the loaded channels decoded, long recordings refused
// before any work, a failed read reported, and memory that does not grow with the length.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "cli_fixture.h"
#include "commands/build_paths.h"
#include "engine/session.h"
#include "io/recording_source.h"

namespace {

using hostkit::Function;
using modhost::Recording;
using modhost::RecordingLayout;
using modhost::RecordingSource;
using modhost::Session;
using modhost::SessionPlan;

// A source over a recording in memory that counts what is read, or fails a given read.
class WatchedSource : public RecordingSource {
 public:
  // Keeps a reference to the recording and copies no samples, so the recording must outlive this
  // source.
  explicit WatchedSource(const Recording& recording)
      : recording_(recording), layout_(modhost::LayoutOf(recording)) {}
  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    // Reads are numbered from 1, so the default failAt of 0 matches none of them. The throw comes
    // before the bookkeeping below, so a failed read leaves no trace in channelsRead or
    // blockReads.
    if (++reads_ == failAt) throw modhost::CliError("rec.edf: record 7 is cut short");
    channelsRead.insert(channel);
    // The key holds where a read starts but not its length: two reads from the same first sample
    // count as the same block twice.
    ++blockReads[{stretch, channel, first}];
    const std::vector<float>& samples = recording_.stretches[stretch].samples[channel];
    // Nothing is checked against the stretch's end here; the caller must keep first + out.size()
    // within its length.
    std::copy_n(samples.begin() + first, out.size(), out.begin());
  }
  std::set<size_t> channelsRead;
  std::map<std::tuple<size_t, size_t, int64_t>, int> blockReads;  // stretch, channel, first
  int failAt = 0;

 private:
  const Recording& recording_;
  RecordingLayout layout_;
  std::vector<std::string> notes_;
  int reads_ = 0;
};

// The fixed seed gives every call the same samples. At 1000 samples a second the stretches last
// 0.7, 0.045 and 1.3 s and start at 0, 10 and 20 s, so gaps part them. The middle one is shorter
// than one block and than the windows the tests here set; with blocks of 128 the first ends in a
// part block of 60 samples and the last in one of 20.
Recording ThreeChannels() {
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.5f, 2.0f);
  Recording r;
  r.channels = {{"A", "mV", 1000}, {"B", "uV", 1000}, {"C", "V", 1000}};
  for (size_t length : {700u, 45u, 1300u}) {
    modhost::RecordingStretch stretch{double(r.stretches.size()) * 10, {}};
    for (int c = 0; c < 3; ++c) {
      stretch.samples.emplace_back(length);
      for (float& v : stretch.samples.back()) v = noise(random);
    }
    r.stretches.push_back(std::move(stretch));
  }
  return r;
}

class StreamingSession : public CliTest {};

// The session over the recording in memory gives the reference, worked out in the same run, so no
// expected numbers are stored. Each case is then repeated over a source read by position, once for
// each cache size.
TEST_F(StreamingSession, GivesTheBitsOfTheWholeDocumentWithAnyCacheAndReadsOnlyItsChannels) {
  const Recording recording = ThreeChannels();
  const struct {
    Function function;
    bool moving, trailing, sampled;
    std::optional<Function> sourceFunction;
  } cases[] = {
      {Function::RMS, false, false, false, {}},
      {Function::RMS, true, true, false, {}},
      {Function::Noise, true, false, false, {}},
      {Function::Noise, false, true, false, {}},
      {Function::Noise, true, false, false, Function::RMS},
      {Function::RMS, false, false, false, Function::Noise},
      {Function::RMS, true, false, true, {}},
      {Function::Noise, true, false, true, Function::RMS},
  };
  // Caches of less than a block, of a block and a half, and of everything.
  const size_t blockBytes = 128 * sizeof(float);
  for (const auto& c : cases) {
    SessionPlan plan;
    plan.modulePath = modhost::DefaultModulePath();
    plan.choice.function = c.function;
    plan.choice.movingWindow = c.moving;
    plan.choice.trailing = c.trailing;
    // 300 samples at this rate, more than two blocks of 128, so a window has to reach across block
    // borders.
    plan.choice.windowSeconds = 0.3;
    plan.choice.sourceFunction = c.sourceFunction;
    plan.choice.computedData = c.sourceFunction.has_value();
    // Out of order and with channel 1 left out, so that mistaking a place in this list for a
    // channel number shows up in the samples or in channelsRead.
    plan.sources = {2, 0};
    // Must stay equal to the 128 in blockBytes, or the cache sizes below no longer stand for a
    // third of a block and a block and a half.
    plan.blockLength = 128;
    SCOPED_TRACE(std::string(FunctionLabel(c.function)) + (c.moving ? " moving" : " block") +
                 (c.trailing ? " trailing" : " centred") + (c.sampled ? " sampled" : "") +
                 (c.sourceFunction ? " chained" : ""));
    auto run = [&](Session& session) {
      return c.sampled ? session.sample(modhost::RunLengths{}) : session.computeRecorded();
    };
    Recording whole;
    {
      Session session(recording, plan, progress_);
      whole = run(session);
    }
    ASSERT_EQ(whole.stretches.size(), 3u);
    // 170 bytes, 768 bytes and the largest size_t, for a block of 512 bytes.
    for (size_t cache : {blockBytes / 3, blockBytes * 3 / 2, size_t(0) - 1}) {
      // A new source for each cache size, so that channelsRead starts empty.
      WatchedSource source(recording);
      plan.cacheBytes = cache;
      Session session(source, plan, progress_);
      const Recording streamed = run(session);
      EXPECT_EQ(streamed.channels[1].label, whole.channels[1].label);
      for (size_t s = 0; s < 3; ++s) {
        for (size_t i = 0; i < 2; ++i) {
          const std::vector<float>& a = whole.stretches[s].samples[i];
          const std::vector<float>& b = streamed.stretches[s].samples[i];
          ASSERT_EQ(a.size(), b.size());
          // Compares bits, not values: -0 differs from +0, and a NaN equals itself. The sizes are
          // asserted first because memcmp reads a.size() floats from both sides.
          EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
              << "stretch " << s << " channel " << i << " cache " << cache;
        }
      }
      EXPECT_EQ(source.channelsRead, (std::set<size_t>{0, 2})) << "channel B is never read";
    }
  }
}

// The session is built outside the try, so the error has to come out of computeRecorded. The first
// stretch alone has seven blocks of 100 samples, which puts the fourth read in the middle of the
// work.
TEST_F(StreamingSession, AFailedReadStopsTheRunNamingTheFile) {
  const Recording recording = ThreeChannels();
  WatchedSource source(recording);
  source.failAt = 4;
  SessionPlan plan;
  plan.modulePath = modhost::DefaultModulePath();
  plan.sources = {1};
  plan.blockLength = 100;
  Session session(source, plan, progress_);
  try {
    session.computeRecorded();
    ADD_FAILURE() << "a failed read went unnoticed";
  } catch (const modhost::CliError& error) {
    // Searched for, not compared whole, so the session may put words around the source's message.
    EXPECT_NE(std::string(error.what()).find("rec.edf: record 7 is cut short"), std::string::npos)
        << error.what();
  }
}

// A recording of any length that makes its samples when asked and remembers none.
class EndlessSine : public RecordingSource {
 public:
  explicit EndlessSine(int64_t length) {
    layout_.channels = {{"S", "V", 1000}};
    layout_.stretches = {{0, {length}}};
  }
  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }
  void read(size_t, size_t, int64_t first, std::span<float> out) override {
    ++reads;
    // A sample depends on its position alone, so it is the same whatever block it is read in. The
    // position stays in 64 bits and goes to sin as a double, since a float cannot tell
    // neighbouring whole numbers apart beyond 16777216 and the long run below goes to twice that.
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(std::sin(double(first + int64_t(i))));
  }
  int reads = 0;

 private:
  RecordingLayout layout_;
  std::vector<std::string> notes_;
};

TEST_F(StreamingSession, ARecordingLongerThanADocumentIsRefusedBeforeAnyRead) {
  // 32767 full blocks of 40 are 1310680 samples; the one sample more needs block 32768.
  EndlessSine source(int64_t(32767) * 40 + 1);
  SessionPlan plan;
  plan.modulePath = modhost::DefaultModulePath();
  plan.sources = {0};
  plan.blockLength = 40;
  try {
    // The constructor itself must refuse, before a run is even asked for.
    Session session(source, plan, progress_);
    ADD_FAILURE() << "a recording of 32768 blocks was taken";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("too long for one document"), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("32768 blocks"), std::string::npos) << error.what();
  }
  EXPECT_EQ(source.reads, 0);
}

// Discards what it is given, counting it.
class CountingSink : public modhost::RecordingSink {
 public:
  void append(size_t, std::span<const std::span<const float>> channels) override {
    // Counts the first channel alone, so the total is samples per channel, summed over all
    // stretches. There must be at least one channel.
    samples += int64_t(channels[0].size());
  }
  std::vector<std::string> finish() override { return {}; }
  int64_t samples = 0;
};

// With room for every block, each block is decoded once, whatever reads it: the windows of the
// computed channels, those of the source functions they read ahead of them, and the copy of
// the sources written beside them.
TEST_F(StreamingSession, ACacheWithRoomDecodesEachBlockOnce) {
  const Recording recording = ThreeChannels();
  const struct {
    bool moving;
    double windowSeconds;
    std::optional<Function> sourceFunction;
    bool withLoaded;
  } cases[] = {
      {true, 0.9, {}, true},
      {false, 0.9, {}, true},
      {true, 0.9, Function::RMS, false},
      {true, 0.3, Function::RMS, true},
      {false, 0.9, Function::RMS, true},
      {true, 3.0, Function::RMS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.moving ? "moving" : "block") + " window " +
                 std::to_string(c.windowSeconds) + (c.sourceFunction ? " chained" : "") +
                 (c.withLoaded ? " with the sources" : ""));
    SessionPlan plan;
    plan.modulePath = modhost::DefaultModulePath();
    plan.choice.function = Function::Noise;
    plan.choice.movingWindow = c.moving;
    // With 0.9 s the window is longer than the first two stretches but shorter than the third;
    // with 3 s it is longer than all of them.
    plan.choice.windowSeconds = c.windowSeconds;
    plan.choice.sourceFunction = c.sourceFunction;
    plan.choice.computedData = c.sourceFunction.has_value();
    plan.sources = {2, 0};
    plan.companions = {1};
    plan.blockLength = 64;
    plan.cacheBytes = size_t(0) - 1;
    WatchedSource source(recording);
    Session session(source, plan, progress_);
    CountingSink sink;
    session.computeRecorded(sink, c.withLoaded);
    int again = 0;
    // Counts blocks read more than once, not the extra reads: a block read three times adds one.
    for (const auto& [block, reads] : source.blockReads) again += reads > 1;
    EXPECT_EQ(again, 0) << "of " << source.blockReads.size() << " blocks decoded";
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Bytes of address space the process has mapped.
size_t MappedBytes() {
  // The first number in statm is the total program size in pages; the rest of the line is left
  // unread.
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

TEST_F(StreamingSession, ALongRecordingRunsInAnAddressSpaceFarSmallerThanItsSamples) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves address space of its own";
  // 32 M samples: 128 MB as floats, which a document holding the recording would need twice;
  // the run gets 64 MB of address space beyond what the process has mapped. Reading the
  // computed data of a source function keeps only the source blocks around the one computed.
  const int64_t length = int64_t(32) << 20;
  for (bool chained : {false, true}) {
    SCOPED_TRACE(chained ? "computed data of RMS" : "raw data");
    // The limit is set in a child, so it binds neither this process nor the tests after it, and
    // each case starts without the memory of the one before.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 3;
      try {
        EndlessSine source(length);
        SessionPlan plan;
        plan.modulePath = modhost::DefaultModulePath();
        plan.sources = {0};
        plan.choice.movingWindow = true;
        plan.choice.windowSeconds = 0.1;
        if (chained) {
          plan.choice.function = Function::Noise;
          plan.choice.sourceFunction = Function::RMS;
          plan.choice.computedData = true;
        }
        TestProgress quiet;
        // Built before the limit is measured, so what the session maps while being set up counts
        // as already mapped and the 64 MB are left for the run.
        Session session(source, plan, quiet);
        // RLIMIT_AS bounds the whole address space, not its growth, hence the sum. An allocation
        // beyond it fails, and the std::bad_alloc that follows ends the child with status 1.
        const rlimit limit{MappedBytes() + (size_t(64) << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        CountingSink sink;
        session.computeRecorded(sink);
        // 0 when every sample reached the sink, 2 when the run ended with another number.
        status = sink.samples == length ? 0 : 2;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
      }
      // The child must not return into the test runner it was forked from; _exit also skips the
      // exit handlers and buffered output inherited from the parent.
      _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
