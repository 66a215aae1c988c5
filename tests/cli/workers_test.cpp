// Worker processes: a stop asked for while the workers of a batch run still gives the answers
// of those that had finished, since their outputs are written and kept; a worker that ends
// without a word is reported with how it ended; a signal during the wait for a worker does not
// pass for its end.
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>

#include "cli_fixture.h"
#include "engine/child_wait.h"
#include "engine/collecting_sink.h"
#include "engine/workers.h"

namespace {

class Workers : public CliTest {};

TEST_F(Workers, AStopStillGivesTheAnswersOfWorkersThatHadFinished) {
  // Item 1 ends at once; item 0 ends only once told to, and the stop is asked for when it has
  // ended but before its answer is taken. Item 2 is never begun.
  const std::string go = Path("go");
  std::map<size_t, std::string> answers;
  EXPECT_THROW(modhost::RunEachInWorkers(
                   3, 2,
                   [&](size_t i) {
                     while (i == 0 && access(go.c_str(), F_OK) != 0) {
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     }
                     return "answer " + std::to_string(i);
                   },
                   [&](size_t i, std::optional<std::string> answer, const std::string& reason) {
                     answers[i] = answer ? *answer : "none: " + reason;
                     if (i != 1) return;
                     WriteFile("go", "");
                     siginfo_t ended{};
                     waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT);
                     modhost::RequestAbort();
                   }),
               modhost::Aborted);
  EXPECT_EQ(answers, (std::map<size_t, std::string>{{0, "answer 0"}, {1, "answer 1"}}));
}

TEST_F(Workers, AWorkerThatEndsWithoutAWordIsReportedWithHowItEnded) {
  modhost::CollectingSink sink(modhost::RecordingLayout{{{"a", "", 100}, {"b", "", 100}}, {}, {}});
  struct NoProgress : modhost::ProgressSink {
    void advance(const std::string&, size_t, size_t) override {}
    void busy(hostkit::BusyEvent, int32_t) override {}
    void finish() override {}
  } quiet;
  const struct {
    std::function<void()> end;
    std::string reason;
  } cases[] = {
      {[] { raise(SIGKILL); }, strsignal(SIGKILL)},
      {[] { _exit(7); }, "exit status 7"},
  };
  for (const auto& c : cases) {
    try {
      modhost::ComputeInWorkers(
          {{0}, {1}},
          [&](const std::vector<size_t>& only, modhost::RecordingSink&, bool) {
            if (only[0] == 1) c.end();
          },
          sink, 0, 0, quiet);
      ADD_FAILURE() << "taken for a success";
    } catch (const modhost::CliError& error) {
      EXPECT_EQ(error.what(), "a worker ended without a word: " + c.reason);
    }
  }
}

TEST(ChildWait, ASignalDuringTheWaitDoesNotPassForTheChildsEnd) {
  // An alarm every millisecond, with a handler that does not restart what it interrupts, as
  // modhost's stop signals do not; the child ends after 30 ms with status 3.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction before {};
  sigaction(SIGALRM, &quiet, &before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(30000);
    _exit(3);
  }
  itimerval every{{0, 1000}, {0, 1000}};
  setitimer(ITIMER_REAL, &every, nullptr);
  int status = 0;
  const pid_t ended = modhost::WaitForChild(child, &status);
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
