// Worker processes: a stop asked for while the workers of a batch run still gives the answers
// of those that had finished, since their outputs are written and kept; a worker that ends
// without a word is reported with how it ended.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>

#include "cli_fixture.h"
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

}  // namespace
