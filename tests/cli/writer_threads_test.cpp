// The threads and buffers of the writers: threads that cannot be started (no room left for
// their stacks) are an error the writer reports, not a crash that would leave its unfinished
// file behind; and a file of few rows, once finished, holds neither threads nor a large buffer,
// so that many of them (one per stretch) fit beside each other.
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <system_error>
#include <thread>

#include "cli_fixture.h"
#include "commands/outputs.h"
#include "io/csv_row_writer.h"
#include "io/formats.h"
#include "io/output_stream.h"
#include "io/part_team.h"
#include "io/recording_sink.h"

namespace {

class WriterThreads : public CliTest {};

size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

size_t ThreadsRunning() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
  }
  return 0;
}

size_t BytesAllocated() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

size_t ThreadStackBytes() {
  pthread_attr_t attributes;
  pthread_getattr_default_np(&attributes);
  size_t bytes = 0;
  pthread_attr_getstacksize(&attributes, &bytes);
  pthread_attr_destroy(&attributes);
  return bytes;
}

TEST_F(WriterThreads, AThreadThatCannotStartIsAFailureNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory does not fit a limited address space";
#endif
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "the writer starts no helpers";
  const std::string path = Path("rows.csv");
  // The room left for this many more thread stacks.
  const auto leaveRoomFor = [](double stacks) {
    const rlimit limit{AddressSpaceInUse() + size_t(stacks * double(ThreadStackBytes())),
                       RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
  };
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a team of which two helpers start",
       [&] {
         leaveRoomFor(2.5);
         modhost::PartTeam team(7);
       }},
      {"a row writer whose helpers cannot start",
       [&] {
         modhost::OutputStream out(path);
         modhost::CsvRowWriter rows(out);
         modhost::CsvPiece piece{0, 1, {1.5f}};
         leaveRoomFor(1.5);
         rows.write(piece);
         rows.finish();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = fork();
    if (child == 0) {
      try {
        c.run();
      } catch (const std::system_error&) {
        _exit(3);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "no failure thrown");
  }
}

TEST_F(WriterThreads, FinishedCsvFilesOfFewRowsHoldNoThreadsAndLittleMemory) {
  // As one file per stretch is written: every file made and fed, then every one finished.
  const modhost::RecordingLayout layout{{{"x", "", 100}}, {{0, {5}}}, {}};
  const std::vector<float> samples = {1, 2, 3, 4, 5};
  const std::vector<std::span<const float>> channels = {samples};
  const size_t threads = ThreadsRunning();
  const size_t bytes = BytesAllocated();
  std::vector<std::unique_ptr<modhost::RecordingSink>> sinks;
  for (int k = 0; k < 32; ++k) {
    const std::string name = Path(std::to_string(k) + ".csv");
    sinks.push_back(modhost::CreateRecordingSink(modhost::OutputFormat::Csv, name, name, layout));
    sinks.back()->append(0, channels);
  }
  EXPECT_LT(BytesAllocated() - bytes, size_t(4) << 20) << "32 files of 5 rows each";
  for (auto& sink : sinks) sink->finish();
  EXPECT_EQ(ThreadsRunning(), threads);
  EXPECT_LT(BytesAllocated() - bytes, size_t(4) << 20) << "32 files of 5 rows each";
  std::ifstream last(Path("31.csv"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), {}), "x\n1\n2\n3\n4\n5\n");
}

TEST_F(WriterThreads, OneFilePerStretchTakesMemoryInProportionToTheStretches) {
  modhost::ComputeRequest request;
  request.input = Path("in.csv");
  request.outputs = {Path("out.csv")};
  request.splitGaps = true;
  modhost::RecordingLayout layout{{{"x", "", 100}}, {}, {}};
  for (int s = 0; s < 600; ++s) layout.stretches.push_back({s * 10.0, {5}});
  const size_t bytes = BytesAllocated();
  const modhost::OutputSet outputs(request, layout, 0);
  EXPECT_LT(BytesAllocated() - bytes, size_t(4) << 20) << "600 files of one stretch each";
}

}  // namespace
