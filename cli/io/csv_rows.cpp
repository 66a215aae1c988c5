/*
 * Cuts a CSV file into lines and lines into cells. LineReader holds one piece of the file at a
 * time and joins a line that crosses pieces in the caller's string; SplitCells and ChannelOf then
 * work on that string alone.
 */
#include "io/csv_rows.h"

#include <cstring>

#include "cli_error.h"
#include "io/quoted_text.h"

namespace modhost {

namespace {

constexpr size_t kPieceBytes = size_t(1) << 20;

}  // namespace

LineReader::LineReader(const InputFile& file) : file_(file), piece_(kPieceBytes) {
  // On an empty file fill() fails and leaves at_ and end_ equal, so the first next() tries again
  // and answers false.
  if (fill() && end_ >= 3 && std::memcmp(piece_.data(), "\xEF\xBB\xBF", 3) == 0) at_ = 3;
}

// Overwrites the piece with the next bytes of the file, so it must be called only when at_ has
// reached end_, or unread text is lost.
bool LineReader::fill() {
  const int64_t left = file_.size() - offset_;
  if (left <= 0) return false;
  end_ = size_t(std::min<int64_t>(left, int64_t(piece_.size())));
  file_.readAt(offset_, {piece_.data(), end_});
  offset_ += int64_t(end_);
  at_ = 0;
  return true;
}

bool LineReader::next(std::string& line) {
  line.clear();
  // Tells a last line without a newline, which still counts, from the real end: "a\nb" gives two
  // lines, "a\n" only one.
  bool any = false;
  while (true) {
    if (at_ == end_ && !fill()) {
      if (any) ++lineNumber_;
      return any;
    }
    any = true;
    const char* begin = piece_.data() + at_;
    const void* newline = std::memchr(begin, '\n', end_ - at_);
    const size_t length = newline ? size_t(static_cast<const char*>(newline) - begin) : end_ - at_;
    // Tested before the append, so the string stays within the limit even when a line spans
    // pieces. lineNumber_ counts finished lines, hence the + 1.
    if (line.size() + length > kMaxLineBytes) {
      throw CliError(file_.path() + " line " + std::to_string(lineNumber_ + 1) +
                     ": the line is longer than " + std::to_string(kMaxLineBytes >> 20) +
                     " MiB; a CSV recording has one short line per sample");
    }
    line.append(begin, length);
    at_ += length;
    if (newline) {
      ++at_;
      ++lineNumber_;
      return true;
    }
  }
}

// The vector is reused from line to line and never shrunk, so entries past the returned count may
// still hold text of earlier lines; callers must go by the count.
size_t SplitCells(const std::string& line, std::vector<std::string>& cells, size_t most) {
  size_t count = 1;
  if (cells.empty()) cells.emplace_back();
  cells[0].clear();
  std::string* cell = most > 0 ? &cells[0] : nullptr;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        if (cell) *cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else if (cell) {
        *cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      ++count;
      cell = nullptr;
      if (count <= most) {
        if (cells.size() < count) cells.emplace_back();
        // Taken anew after emplace_back, which may move the strings and leave an older pointer
        // dangling.
        cell = &cells[count - 1];
        cell->clear();
      }
    } else if (cell) {
      *cell += c;
    }
  }
  return count;
}

bool BlankLine(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string TrimmedCell(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string QuotedCell(const std::string& text) {
  return QuotedText(TrimmedCell(text));
}

RecordingChannel ChannelOf(const std::string& cell, double rate) {
  RecordingChannel channel;
  channel.rate = rate;
  const std::string text = TrimmedCell(cell);
  const size_t open = text.rfind(" (");
  if (!text.empty() && text.back() == ')' && open != std::string::npos) {
    channel.label = TrimmedCell(text.substr(0, open));
    channel.unit = TrimmedCell(text.substr(open + 2, text.size() - open - 3));
  } else {
    channel.label = text;
  }
  return channel;
}

}  // namespace modhost
