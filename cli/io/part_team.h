// Threads that take the parts of a task beside the thread that hands them out, made once and
// kept for every task: the thread that starts a task runs its part 0 itself and waits for the
// others in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace modhost {

class PartTeam {
 public:
  // Starts `helpers` threads; throws std::system_error when one cannot be started.
  explicit PartTeam(size_t helpers);
  // Waits for the task under way, then stops the threads.
  ~PartTeam();
  PartTeam(const PartTeam&) = delete;
  PartTeam& operator=(const PartTeam&) = delete;

  size_t helpers() const { return threads_.size(); }
  // Hands parts 1 .. parts - 1 of `part` to the helpers, once the task before has ended.
  void start(size_t parts, std::function<void(size_t)> part);
  // Waits until part k (1 or more) of the task is done; throws what it failed with.
  void wait(size_t k);
  // Waits until every part of the task is done, failed or not.
  void end();

 private:
  void run();
  void stopThreads();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void(size_t)> part_;
  size_t parts_ = 0;
  size_t next_ = 0;     // the next part to be taken
  size_t running_ = 0;  // parts taken and not yet done
  std::vector<bool> done_;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace modhost
