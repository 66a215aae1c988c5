#include "io/csv_row_writer.h"

#include <algorithm>
#include <optional>
#include <span>

#include "engine/abort_request.h"
#include "io/number_text.h"

namespace modhost {

namespace {

// Values formatted per part of a piece, and per thread: enough for a thread to be worth
// starting.
constexpr size_t kValuesPerPart = size_t(1) << 20;
constexpr size_t kValuesPerThread = size_t(1) << 16;
constexpr size_t kMostThreads = 8;

// Rows [first, end) of `width` values each, formatted at `to`; answers the end of the text.
char* FormatRows(const float* values, size_t width, size_t first, size_t end, char* to) {
  for (const float* value = values + first * width; value != values + end * width;) {
    for (size_t c = 0; c < width; ++c) {
      to = PutFloatText(to, *value++);
      *to++ = ',';
    }
    to[-1] = '\n';
  }
  return to;
}

}  // namespace

CsvRowWriter::CsvRowWriter(OutputStream& out)
    : out_(out),
      threads_(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads)) {}

CsvRowWriter::~CsvRowWriter() {
  stop();
}

void CsvRowWriter::stop() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    hasWaiting_ = false;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CsvRowWriter::write(CsvPiece& piece) {
  // The thread begins with the first piece: worker processes are forked before any, and a
  // process must not fork while a thread of its own may hold a lock.
  if (!thread_.joinable()) thread_ = std::thread(&CsvRowWriter::run, this);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !hasWaiting_ || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  std::swap(waiting_, piece);
  hasWaiting_ = true;
  piece.blankLines = 0;
  piece.values.clear();
  lock.unlock();
  changed_.notify_all();
}

void CsvRowWriter::finish() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (!hasWaiting_ && !busy_) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  // A finished file keeps no threads: a run may hold many files at once (one per stretch).
  stop();
  texts_ = {};
  waiting_ = {};
  working_ = {};
}

void CsvRowWriter::run() {
  std::optional<PartTeam> team;
  try {
    team.emplace(threads_ - 1);
  } catch (...) {
    // Helpers that cannot be started fail the writing, as a failed write does.
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    changed_.notify_all();
    return;
  }
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return hasWaiting_ || closing_; });
    if (closing_) return;
    std::swap(working_, waiting_);
    hasWaiting_ = false;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    std::exception_ptr failure;
    try {
      writePiece(working_, *team);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    failure_ = failure;
    changed_.notify_all();
    if (failure_) return;
  }
}

void CsvRowWriter::writePiece(const CsvPiece& piece, PartTeam& team) {
  for (size_t n = 0; n < piece.blankLines; ++n) out_.write("\n");
  const size_t width = piece.width;
  if (width == 0) return;
  const size_t length = piece.values.size() / width;
  const float* values = piece.values.data();
  const size_t rowMost = width * (kFloatTextMost + 1);
  const size_t rowsPerPart = std::max<size_t>(1, kValuesPerPart / width);
  for (size_t first = 0; first < length; first += rowsPerPart) {
    StopIfAborted();
    const size_t rows = std::min(rowsPerPart, length - first);
    const size_t parts = std::clamp<size_t>(rows * width / kValuesPerThread, 1, team.helpers() + 1);
    if (parts == 1) {
      char* const begin = out_.reserve(rows * rowMost);
      out_.commit(size_t(FormatRows(values, width, first, first + rows, begin) - begin));
      continue;
    }
    texts_.resize(parts);
    auto format = [&](size_t part) {
      const size_t from = first + rows * part / parts;
      const size_t to = first + rows * (part + 1) / parts;
      texts_[part].resize((to - from) * rowMost);
      char* const begin = texts_[part].data();
      texts_[part].resize(size_t(FormatRows(values, width, from, to, begin) - begin));
    };
    team.start(parts, format);
    // The helpers are done with the texts however the piece ends, a failed write included.
    struct EndTask {
      PartTeam& team;
      ~EndTask() { team.end(); }
    } endTask{team};
    // Each part is written once it is formatted, while the later ones still are.
    format(0);
    out_.write(texts_[0]);
    for (size_t part = 1; part < parts; ++part) {
      team.wait(part);
      out_.write(texts_[part]);
    }
  }
}

}  // namespace modhost
