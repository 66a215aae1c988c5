// Worker processes of a batch: a stop asked for while they run still gives the answers of the
// workers that had finished, since their outputs are written and kept.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "cli_fixture.h"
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

}  // namespace
