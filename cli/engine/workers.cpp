#include "engine/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "engine/child_wait.h"

namespace modhost {

namespace {

// What a worker sends: a header, then the samples of every channel (kind Samples), the
// summary of its part of the writing (kind Summary) or the text of its failure (kind Failed).
// Once every worker's summary has come, each is told them all, writes its share of the files
// and ends with Done.
enum class Kind : uint32_t { Samples = 1, Failed = 2, Stopped = 3, Done = 4, Summary = 5 };

// Travels as raw bytes in the machine's own layout, which works because both ends are the same
// program image after a fork.
struct MessageHeader {
  Kind kind;
  uint32_t stretch;
  uint32_t channels;
  uint32_t length;  // samples per channel, or bytes of text
};
static_assert(sizeof(MessageHeader) == 16);

// Writes everything, or throws CliError starting with `failure`. A socket's other end gone is
// an error, not a signal.
void WriteAll(int fd, const void* data, size_t size, const char* failure) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::send(fd, at, size, MSG_NOSIGNAL);
    // The same function serves sockets and pipes: send() refuses a pipe with ENOTSOCK, and write()
    // then takes the same bytes.
    if (written < 0 && errno == ENOTSOCK) written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw CliError(std::string(failure) + strerror(errno));
    at += written;
    size -= size_t(written);
  }
}

// Answers false at the end of the pipe before any byte.
bool ReadAll(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  const size_t wanted = size;
  // A size of 0 answers true without touching the pipe, so empty texts and empty summaries do not
  // look like an ended worker.
  while (size > 0) {
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) {
      // A signal that interrupts a blocked read is the chance to notice a stop request; without
      // one the read is taken up again.
      StopIfAborted();
      continue;
    }
    if (got < 0) throw CliError(std::string("cannot hear from a worker: ") + strerror(errno));
    if (got == 0) {
      if (size == wanted) return false;
      throw CliError("a worker ended in the middle of a message");
    }
    at += got;
    size -= size_t(got);
  }
  return true;
}

// Every worker's summary, each after its length.
std::string PackSummaries(const std::vector<std::string>& summaries) {
  std::string packed;
  for (const std::string& summary : summaries) {
    // The length goes as 8 raw bytes, so "ab" and "" pack into 8 + 2 + 8 + 0 = 18 bytes, and an
    // empty summary keeps its place.
    const uint64_t length = summary.size();
    packed.append(reinterpret_cast<const char*>(&length), sizeof length);
    packed += summary;
  }
  return packed;
}

// Blocks until the parent has heard from all workers, which makes it the barrier between computing
// and writing. The count must equal the number of summaries packed, since the stream carries no
// count of its own.
std::vector<std::string> ReadSummaries(int fd, size_t workers) {
  std::vector<std::string> summaries(workers);
  for (std::string& summary : summaries) {
    uint64_t length = 0;
    if (!ReadAll(fd, &length, sizeof length)) throw CliError("modhost stopped before the writing");
    summary.resize(size_t(length));
    if (!ReadAll(fd, summary.data(), summary.size())) {
      throw CliError("modhost stopped before the writing");
    }
  }
  return summaries;
}

// The worker's end: every append goes to the worker's part of the writing, and down the pipe,
// its samples when the parent takes them, else only how many there were (for progress).
class PipeSink : public RecordingSink {
 public:
  PipeSink(int fd, bool sendSamples) : fd_(fd), sendSamples_(sendSamples) {}
  void setPart(std::unique_ptr<SinkPart> part) { part_ = std::move(part); }
  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    if (part_) part_->append(stretch, channels);
    // The first channel's length stands for all of them, so the channels of one append must be
    // equally long: the parent reads exactly this many samples for each.
    const uint32_t length = channels.empty() ? 0 : uint32_t(channels[0].size());
    // With 0 channels in the header the parent expects no sample bytes after it, yet still gets
    // the length to count progress and check the step.
    const uint32_t sent = sendSamples_ ? uint32_t(channels.size()) : 0;
    const MessageHeader header{Kind::Samples, uint32_t(stretch), sent, length};
    WriteAll(fd_, &header, sizeof header, "cannot send to modhost: ");
    if (!sendSamples_) return;
    for (const std::span<const float>& channel : channels) {
      WriteAll(fd_, channel.data(), channel.size() * sizeof(float), "cannot send to modhost: ");
    }
  }
  std::vector<std::string> finish() override { return {}; }
  std::string summary() { return part_ ? part_->summary() : std::string(); }
  void writePart(const std::vector<std::string>& summaries) {
    if (part_) part_->write(summaries);
  }
  // Closes a phase with a text whose size takes the header's length field; Ending reads it back in
  // the parent.
  void end(Kind kind, const std::string& text = {}) {
    const MessageHeader header{kind, 0, 0, uint32_t(text.size())};
    WriteAll(fd_, &header, sizeof header, "cannot send to modhost: ");
    WriteAll(fd_, text.data(), text.size(), "cannot send to modhost: ");
  }

 private:
  int fd_;
  std::unique_ptr<SinkPart> part_;
  bool sendSamples_;
};

// A pid or descriptor of -1 means there is nothing to reap or close, which lets StopWorkers run at
// whatever point the starting or the finishing has reached.
struct Worker {
  pid_t pid = -1;
  int from = -1;  // what it sends
  int to = -1;    // what it is told
  std::vector<size_t> only;
  bool withLoaded = false;
  std::string summary;  // of its part of the writing
};

// A child process that writes to this one through a pipe and, with `replies`, reads what this
// one writes to it through a socket. The child closes this process's ends of its siblings'
// pipes and sockets (`siblings`), runs child(out, in) (in is -1 without replies) and never
// returns; the answer is the child's process id and this process's ends.
struct ChildEnds {
  pid_t pid;
  int from;
  int to;
};
template <typename Child>
ChildEnds StartChild(const std::vector<int>& siblings, int pipeSize, bool replies, Child&& child) {
  int ends[2];
  int back[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw CliError(std::string("cannot start a worker: ") + strerror(errno));
  }
  if (replies && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, back) != 0) {
    // Saved first, because the close calls may overwrite errno before the message is made.
    const int error = errno;
    close(ends[0]);
    close(ends[1]);
    throw CliError(std::string("cannot start a worker: ") + strerror(error));
  }
  // Only a matter of speed: the result is ignored, and if the system refuses the size the pipe
  // keeps the capacity it had.
  if (pipeSize > 0) fcntl(ends[1], F_SETPIPE_SZ, pipeSize);
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {ends[0], ends[1], back[0], back[1]}) {
      if (fd >= 0) close(fd);
    }
    throw CliError(std::string("cannot start a worker: ") + strerror(error));
  }
  if (pid == 0) {
    close(ends[0]);
    if (back[0] >= 0) close(back[0]);
    // A fork copies all open descriptors, and the close-on-exec flags do not help without an exec.
    // A kept copy of the parent's socket end would stop a sibling from seeing the end of its
    // socket when the parent goes away.
    for (int fd : siblings) {
      if (fd >= 0) close(fd);
    }
    child(ends[1], back[1]);
    _exit(1);
  }
  // The parent must drop its copy of the writing end, or its reads would never reach the end of
  // the pipe after the child has exited.
  close(ends[1]);
  if (back[1] >= 0) close(back[1]);
  return {pid, ends[0], back[0]};
}

// Runs in the child and reports through the pipe in a fixed order: samples, Summary, then Done
// once the part is written. The inner handlers turn a stop or a failure into a message; the outer
// one catches a failure to send that message, leaving just the exit status. _exit keeps the child
// from running exit handlers and flushing stdio buffers inherited from the parent.
[[noreturn]] void RunWorker(const WorkerJob& job, const Worker& worker, size_t w, size_t workers,
                            RecordingSink& out, bool sendSamples, int to, int from) {
  int status = 0;
  try {
    PipeSink sink(to, sendSamples);
    try {
      sink.setPart(out.workerPart(w));
      job(worker.only, sink, worker.withLoaded);
      sink.end(Kind::Summary, sink.summary());
      sink.writePart(ReadSummaries(from, workers));
      sink.end(Kind::Done);
    } catch (const Aborted&) {
      sink.end(Kind::Stopped);
      status = 130;
    } catch (const std::exception& error) {
      sink.end(Kind::Failed, error.what());
      status = 1;
    }
  } catch (...) {
    status = 1;
  }
  _exit(status);
}

void StopWorkers(std::vector<Worker>& workers) {
  for (Worker& worker : workers) {
    for (int fd : {worker.from, worker.to}) {
      if (fd >= 0) close(fd);
    }
    if (worker.pid > 0) {
      kill(worker.pid, SIGTERM);
      WaitForChild(worker.pid, nullptr);
    }
  }
  workers.clear();
}

// The failure of a worker whose pipe ended before a message: how it ended, once it has.
CliError EndedWithoutAWord(Worker& worker) {
  int status = 0;
  const pid_t ended = WaitForChild(worker.pid, &status);
  if (ended != worker.pid) return CliError("a worker ended without a word");
  worker.pid = -1;
  const std::string how = WIFSIGNALED(status)
                              ? std::string(strsignal(WTERMSIG(status)))
                              : "exit status " + std::to_string(WEXITSTATUS(status));
  return CliError("a worker ended without a word: " + how);
}

// The next message of a worker other than samples; throws for a failure, a stop, or an end
// without a word. Answers its kind, its text in `text`.
Kind Ending(int fd, const MessageHeader& header, std::string& text) {
  // Stopped carries no text, so it is settled before any is read. For Failed the text is the
  // worker's own error message, thrown here as if the failure had happened in this process.
  if (header.kind == Kind::Stopped) throw Aborted();
  if (header.kind != Kind::Failed && header.kind != Kind::Summary && header.kind != Kind::Done) {
    throw CliError("a worker sent what no worker sends");
  }
  text.assign(header.length, '\0');
  if (!ReadAll(fd, text.data(), text.size())) {
    throw CliError("a worker ended in the middle of a message");
  }
  if (header.kind == Kind::Failed) throw CliError(text);
  return header.kind;
}

}  // namespace

size_t AvailableCores() {
  cpu_set_t set;
  // The affinity mask counts just the cores this process is allowed to run on, which may be fewer
  // than are online. The online count serves when the mask cannot be had.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? size_t(online) : 1;
}

std::vector<std::vector<size_t>> SplitEvenly(size_t count, size_t jobs) {
  // The largest share that `jobs` shares would have, and the fewest shares no larger: more
  // processes would not end any sooner.
  const size_t most = std::max<size_t>(1, jobs);
  const size_t largest = std::max<size_t>(1, (count + most - 1) / most);
  const size_t shares = std::max<size_t>(1, (count + largest - 1) / largest);
  std::vector<std::vector<size_t>> split(shares);
  for (size_t i = 0; i < count; ++i) split[i * shares / count].push_back(i);
  return split;
}

void ComputeInWorkers(const std::vector<std::vector<size_t>>& shares, const WorkerJob& job,
                      RecordingSink& out, size_t loaded, int64_t samples, ProgressSink& progress) {
  std::vector<Worker> workers(shares.size());
  std::vector<ChannelRange> ranges;
  for (size_t w = 0; w < shares.size(); ++w) {
    workers[w].only = shares[w];
    const size_t first = ranges.empty() ? 0 : ranges.back().first + ranges.back().count;
    ranges.push_back({first, shares[w].size() + (w == 0 ? loaded : 0)});
  }
  workers[0].withLoaded = loaded != 0;
  const bool sendSamples = out.shareWriting(ranges);
  std::fflush(nullptr);
  try {
    std::vector<int> started;
    for (size_t w = 0; w < workers.size(); ++w) {
      // A larger pipe lets a worker run a few blocks ahead of the writing.
      const ChildEnds ends = StartChild(started, 1 << 20, true, [&](int to, int from) {
        RunWorker(job, workers[w], w, workers.size(), out, sendSamples, to, from);
      });
      workers[w].pid = ends.pid;
      workers[w].from = ends.from;
      workers[w].to = ends.to;
      started.insert(started.end(), {ends.from, ends.to});
    }

    int64_t done = 0;
    std::vector<std::vector<float>> columns;
    std::vector<std::span<const float>> spans;
    for (;;) {
      size_t finished = 0;
      uint32_t stretch = 0;
      uint32_t length = 0;
      spans.clear();
      for (size_t w = 0; w < workers.size(); ++w) {
        MessageHeader header{};
        if (!ReadAll(workers[w].from, &header, sizeof header)) throw EndedWithoutAWord(workers[w]);
        if (header.kind != Kind::Samples) {
          if (Ending(workers[w].from, header, workers[w].summary) != Kind::Summary) {
            throw CliError("the workers went out of step");
          }
          ++finished;
          continue;
        }
        if (w == 0) {
          stretch = header.stretch;
          length = header.length;
        } else if (header.stretch != stretch || header.length != length) {
          throw CliError("the workers went out of step");
        }
        for (uint32_t c = 0; c < header.channels; ++c) {
          // The columns' buffers are kept from block to block.
          if (spans.size() == columns.size()) columns.emplace_back();
          std::vector<float>& column = columns[spans.size()];
          column.resize(header.length);
          if (!ReadAll(workers[w].from, column.data(), header.length * sizeof(float))) {
            throw CliError("a worker ended in the middle of a message");
          }
          spans.emplace_back(column);
        }
      }
      if (finished == workers.size()) break;
      if (finished != 0) throw CliError("the workers went out of step");
      if (sendSamples) out.append(stretch, spans);
      done += int64_t(length);
      progress.advance("computing", size_t(done), size_t(samples));
      StopIfAborted();
    }

    // Every worker is told every summary, writes its share of the files, and ends.
    std::vector<std::string> summaries;
    for (size_t w = 0; w < workers.size(); ++w) {
      out.takeWorkerPart(w, workers[w].summary);
      summaries.push_back(workers[w].summary);
    }
    const std::string packed = PackSummaries(summaries);
    for (Worker& worker : workers) {
      WriteAll(worker.to, packed.data(), packed.size(), "cannot tell a worker: ");
    }
    progress.advance("writing", 0, 1);
    for (Worker& worker : workers) {
      MessageHeader header{};
      if (!ReadAll(worker.from, &header, sizeof header)) throw EndedWithoutAWord(worker);
      std::string text;
      if (header.kind == Kind::Samples || Ending(worker.from, header, text) != Kind::Done) {
        throw CliError("the workers went out of step");
      }
    }
    for (Worker& worker : workers) {
      for (int* fd : {&worker.from, &worker.to}) {
        close(*fd);
        *fd = -1;
      }
      int status = 0;
      WaitForChild(worker.pid, &status);
      worker.pid = -1;
    }
  } catch (...) {
    StopWorkers(workers);
    throw;
  }
}

void RunEachInWorkers(size_t count, size_t jobs, const std::function<std::string(size_t)>& work,
                      const std::function<void(size_t, std::optional<std::string>,
                                               const std::string& reason)>& done) {
  struct Running {
    size_t index;
    pid_t pid;
    int fd;
    std::string answer;
  };
  std::vector<Running> running;
  auto stopAll = [&] {
    for (Running& r : running) {
      kill(r.pid, SIGTERM);
      close(r.fd);
      WaitForChild(r.pid, nullptr);
    }
    running.clear();
  };
  // On a stop, a worker that had already finished its item has written its outputs: its answer
  // is taken to the end and given, the others are told to stop.
  auto stopKeepingFinished = [&] {
    for (const Running& r : running) kill(r.pid, SIGTERM);
    std::vector<Running> finished;
    for (Running& r : running) {
      char buffer[65536];
      for (ssize_t got; (got = ::read(r.fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0) r.answer.append(buffer, size_t(got));
        if (got < 0 && errno != EINTR) break;
      }
      close(r.fd);
      int status = 0;
      WaitForChild(r.pid, &status);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) finished.push_back(std::move(r));
    }
    running.clear();
    for (Running& r : finished) done(r.index, std::move(r.answer), {});
  };
  size_t next = 0;
  std::fflush(nullptr);
  try {
    while (next < count || !running.empty()) {
      while (next < count && running.size() < std::max<size_t>(1, jobs)) {
        StopIfAborted();
        std::vector<int> siblings;
        for (const Running& other : running) siblings.push_back(other.fd);
        const ChildEnds child = StartChild(siblings, 0, false, [&](int out, int) {
          int status = 0;
          try {
            const std::string answer = work(next);
            WriteAll(out, answer.data(), answer.size(), "cannot send to modhost: ");
          } catch (const Aborted&) {
            status = 130;
          } catch (...) {
            status = 1;
          }
          _exit(status);
        });
        running.push_back({next++, child.pid, child.from, {}});
      }
      std::vector<pollfd> watched;
      for (const Running& r : running) watched.push_back({r.fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno != EINTR)
          throw CliError(std::string("cannot wait for workers: ") + strerror(errno));
        StopIfAborted();
        continue;
      }
      for (size_t w = watched.size(); w-- > 0;) {
        if (watched[w].revents == 0) continue;
        Running& r = running[w];
        char buffer[65536];
        const ssize_t got = ::read(r.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
          r.answer.append(buffer, size_t(got));
          continue;
        }
        close(r.fd);
        int status = 0;
        WaitForChild(r.pid, &status);
        const Running ended = r;
        running.erase(running.begin() + long(w));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 130) throw Aborted();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          done(ended.index, ended.answer, {});
        } else if (WIFSIGNALED(status)) {
          done(ended.index, std::nullopt,
               std::string("its worker ended by ") + strsignal(WTERMSIG(status)));
        } else {
          done(ended.index, std::nullopt, "its worker failed");
        }
      }
    }
  } catch (const Aborted&) {
    stopKeepingFinished();
    throw;
  } catch (...) {
    stopAll();
    throw;
  }
}

}  // namespace modhost
