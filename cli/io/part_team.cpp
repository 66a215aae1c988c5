/*
 * Helper threads share one mutex and one condition variable: start() publishes a task, run()
 * claims its part numbers one at a time, and wait() blocks until a given part is done. The parts
 * themselves run with the mutex released, so part_ may be replaced only after end() has seen
 * running_ fall to 0.
 */
#include "io/part_team.h"

#include <utility>

namespace modhost {

PartTeam::PartTeam(size_t helpers) {
  threads_.reserve(helpers);
  try {
    for (size_t t = 0; t < helpers; ++t) threads_.emplace_back(&PartTeam::run, this);
  } catch (...) {
    // A thread that cannot be started: those that were are stopped before the failure goes on.
    stopThreads();
    throw;
  }
}

PartTeam::~PartTeam() {
  end();
  stopThreads();
}

void PartTeam::stopThreads() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PartTeam::start(size_t parts, std::function<void(size_t)> part) {
  end();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    part_ = std::move(part);
    parts_ = parts;
    // Part 0 is left to the calling thread: with parts = 4 the helpers claim 1, 2 and 3, and
    // done_[0] stays false.
    next_ = 1;
    done_.assign(parts, false);
    failure_ = nullptr;
  }
  changed_.notify_all();
}

void PartTeam::wait(size_t k) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[k]; });
  if (failure_) std::rethrow_exception(failure_);
}

void PartTeam::end() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Parts not yet taken are given up; those running are waited for.
  next_ = parts_;
  changed_.wait(lock, [&] { return running_ == 0; });
}

void PartTeam::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return next_ < parts_ || stopping_; });
    if (next_ >= parts_) return;
    const size_t k = next_++;
    ++running_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      part_(k);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    // Only the task's first failure is kept, until the next start() clears it.
    if (failure && !failure_) failure_ = failure;
    done_[k] = true;
    --running_;
    changed_.notify_all();
  }
}

}  // namespace modhost
