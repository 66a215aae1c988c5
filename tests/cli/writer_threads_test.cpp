// Threads that cannot be started (no room left for their stacks) are an error the writer
// reports, not a crash that would leave its unfinished file behind.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "cli_fixture.h"
#include "io/csv_row_writer.h"
#include "io/output_stream.h"
#include "io/part_team.h"

namespace {

class WriterThreads : public CliTest {};

size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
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
         rows.flush();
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

}  // namespace
