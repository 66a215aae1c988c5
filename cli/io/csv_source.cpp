/*
 * Turns CSV text into samples that can be read by position. The CsvSource constructor does all the
 * parsing: readHeader() fixes the channels, readRows() passes each row to addRow(), which fills a
 * block, and writeBlock() stores the block in memory or in a ScratchFile. After that the text is
 * not needed again, and read() works out where values lie from row numbers alone. Rows are
 * numbered through the whole file, so a block may hold the end of one stretch and the start of the
 * next.
 */
#include "io/csv_source.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "hostkit/document.h"
#include "io/csv_format.h"
#include "io/csv_rows.h"
#include "io/input_file.h"
#include "io/number_text.h"
#include "io/positioned_io.h"

namespace modhost {

namespace {

// Rows per block of the binary copy; a block holds each channel's values of its rows together.
constexpr int64_t kBlockRows = 4096;

// A file in the temporary folder that has no name: it goes when it is closed, however the run
// ends.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& forPath) : forPath_(forPath) {
    std::string pattern = (std::filesystem::temp_directory_path() / "modhost-csv-XXXXXX").string();
    // mkostemp replaces the X characters in pattern with the name it chose, so the unlink below
    // needs this same string. O_CLOEXEC keeps the descriptor from programs started by exec.
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) fail("cannot make a temporary copy", pattern);
    // The file lives on without a name until its descriptor is closed, which also frees its space
    // when the process is killed.
    unlink(pattern.c_str());
    folder_ = std::filesystem::path(pattern).parent_path().string();
  }
  ~ScratchFile() { close(descriptor_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void writeAt(int64_t offset, const char* bytes, size_t size) {
    if (!WriteAllAt(descriptor_, bytes, size, offset)) {
      fail("cannot write its temporary copy", folder_);
    }
  }
  void readAt(int64_t offset, char* bytes, size_t size) const {
    if (ReadAllAt(descriptor_, bytes, size, offset) != ssize_t(size)) {
      fail("cannot read back its temporary copy", folder_);
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what, const std::string& where) const {
    throw CliError(forPath_ + ": " + what + " in " + where + ": " +
                   (errno == 0 ? "the disk is full" : std::strerror(errno)));
  }

  std::string forPath_;
  std::string folder_;
  int descriptor_ = -1;
};

// firstRow counts from the first row of the file, not of the stretch; read() adds it to a position
// within the stretch.
struct CsvStretch {
  int64_t firstRow = 0;
  int64_t rows = 0;
};

class CsvSource : public RecordingSource {
 public:
  CsvSource(const InputFile& file, double rate, int64_t heldBytes)
      : path_(file.path()), heldBytes_(heldBytes) {
    // The reader refers to the file only during construction; the source keeps just the path, for
    // its messages.
    LineReader lines(file);
    readHeader(lines, rate);
    readRows(lines, rate);
  }

  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }

  // Copies the range in runs that each stay within one block, since a channel's values are
  // contiguous only there. It works the same for held and spilled blocks, because both use the
  // same byte offsets.
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    const CsvStretch& place = stretches_.at(stretch);
    if (channel >= width_ || first < 0 || first + int64_t(out.size()) > place.rows) {
      throw CliError(path_ + ": samples " + std::to_string(first) + " to " +
                     std::to_string(first + int64_t(out.size())) + " lie outside stretch " +
                     std::to_string(stretch + 1) + " of channel " + std::to_string(channel + 1));
    }
    size_t done = 0;
    while (done < out.size()) {
      const int64_t row = place.firstRow + first + int64_t(done);
      const int64_t within = row % kBlockRows;
      const size_t count = size_t(std::min<int64_t>(kBlockRows - within, out.size() - done));
      // With 3 channels a block is 4096 * 3 * 4 = 49152 bytes. Row 5000 of channel 1 is in block 1
      // at within = 904, so it lies at 49152 + (4096 + 904) * 4 = 69152, and at most 4096 - 904 =
      // 3192 values follow in this run.
      const int64_t at = (row / kBlockRows) * blockBytes() +
                         (int64_t(channel) * kBlockRows + within) * int64_t(sizeof(float));
      char* into = reinterpret_cast<char*>(out.data() + done);
      if (copy_) {
        copy_->readAt(at, into, count * sizeof(float));
      } else {
        std::memcpy(into, reinterpret_cast<const char*>(held_.data()) + at, count * sizeof(float));
      }
      done += count;
    }
  }

 private:
  int64_t blockBytes() const { return kBlockRows * int64_t(width_) * int64_t(sizeof(float)); }

  void readHeader(LineReader& lines, double rate) {
    std::string line;
    // next() clears the line at the end of the file, so a file with no text leaves a blank line
    // for the test below.
    while (lines.next(line) && BlankLine(line)) {
    }
    if (BlankLine(line)) {
      throw CliError(path_ + ": the file is empty; a header row of names comes first");
    }
    const size_t most = size_t(hostkit::Document::kMaxChannels);
    std::vector<std::string> cells;
    const size_t count = SplitCells(line, cells, most);
    // SplitCells counts past the limit without storing the extra cells, so the message can give
    // the true number.
    if (count > most) {
      throw CliError(path_ + " line " + std::to_string(lines.lineNumber()) + ": the header names " +
                     std::to_string(count) + " channels, and a document holds at most " +
                     std::to_string(most));
    }
    for (size_t c = 0; c < count; ++c) layout_.channels.push_back(ChannelOf(cells[c], rate));
    width_ = count;
    block_.resize(size_t(kBlockRows) * width_);
  }

  void readRows(LineReader& lines, double rate) {
    std::string line;
    std::vector<std::string> cells;
    bool newStretch = true;
    while (lines.next(line)) {
      if (BlankLine(line)) {
        newStretch = true;
        continue;
      }
      const size_t count = SplitCells(line, cells, width_);
      if (count != width_) {
        throw CliError(path_ + " line " + std::to_string(lines.lineNumber()) + ": " +
                       CountText(count, "value", "values") + " where the header names " +
                       CountText(width_, "channel", "channels"));
      }
      // Opened only after the row's width is checked, and before addRow(), which counts the row in
      // the newest stretch.
      if (newStretch) beginStretch(rate, lines.lineNumber());
      newStretch = false;
      addRow(cells, lines.lineNumber());
    }
    if (stretches_.empty()) throw CliError(path_ + ": the file holds no samples");
    // addRow() writes full blocks itself; only a last, partly filled one remains. It is stored at
    // full size, and its unused rows are never read because read() stops at the stretch's row
    // count.
    if (rows_ % kBlockRows != 0) writeBlock();
    // The lengths are known only now that all rows are counted. Every channel of a stretch gets
    // the same one, as each row has a value for each channel.
    for (size_t s = 0; s < stretches_.size(); ++s) {
      layout_.stretches[s].lengths.assign(width_, stretches_[s].rows);
    }
    if (nonFinite_ > 0) {
      notes_.push_back(
          std::to_string(nonFinite_) + (nonFinite_ == 1 ? " value is" : " values are") +
          " NaN or infinite (the first on " + firstNonFinite_ + "); they are read as they stand");
    }
  }

  void beginStretch(double rate, size_t lineNumber) {
    if (stretches_.size() == kMaxStretches) {
      throw CliError(path_ + " line " + std::to_string(lineNumber) + ": stretch " +
                     std::to_string(kMaxStretches + 1) + " begins here; a recording of more than " +
                     std::to_string(kMaxStretches) + " stretches cannot be computed");
    }
    SourceStretch shape;
    if (!stretches_.empty()) {
      // CSV does not say how long a gap was; the next stretch starts one sample later.
      shape.onset = layout_.stretches.back().onset + double(stretches_.back().rows + 1) / rate;
    }
    layout_.stretches.push_back(shape);
    // rows_ is still the number of rows before this one, which is the index of the stretch's first
    // row.
    stretches_.push_back({rows_, 0});
  }

  void addRow(const std::vector<std::string>& cells, size_t lineNumber) {
    const int64_t within = rows_ % kBlockRows;
    // Asked once per block, so that a stop takes effect during a long file without a check on
    // every row.
    if (within == 0) StopIfAborted();
    for (size_t c = 0; c < width_; ++c) {
      const std::optional<float> value = ParseFloat(cells[c]);
      if (!value) {
        throw CliError(path_ + " line " + std::to_string(lineNumber) + ", column " +
                       std::to_string(c + 1) + ": " + QuotedCell(cells[c]) +
                       " is not a number (or is beyond the range of a float)");
      }
      // The count rises only for a value that is not finite, and only the first such value sets
      // the place named in the note.
      if (!std::isfinite(*value) && nonFinite_++ == 0) {
        firstNonFinite_ =
            "line " + std::to_string(lineNumber) + ", column " + std::to_string(c + 1);
      }
      // Turns rows into columns: the block holds 4096 values of channel 0, then 4096 of channel 1,
      // the order that read() relies on.
      block_[c * size_t(kBlockRows) + size_t(within)] = *value;
    }
    ++rows_;
    ++stretches_.back().rows;
    if (rows_ % kBlockRows == 0) writeBlock();
  }

  // The block is kept in memory while the blocks so far are small, else written to the copy.
  void writeBlock() {
    // rows_ already includes the block's last row, hence the - 1: 4096 rows give block 0, and a
    // file ending at 5000 rows gives block 1.
    const int64_t block = (rows_ - 1) / kBlockRows;
    // The block about to be stored counts too. With 3 channels and 16 MiB, 341 blocks (16760832
    // bytes) stay in memory and the 342nd moves everything to the file. The move happens once;
    // later blocks go straight there.
    if (!copy_ && (block + 1) * blockBytes() > heldBytes_) {
      copy_ = std::make_unique<ScratchFile>(path_);
      copy_->writeAt(0, reinterpret_cast<const char*>(held_.data()), held_.size() * sizeof(float));
      // Swapping with an empty vector gives the memory back, which clear() would not do.
      std::vector<float>().swap(held_);
    }
    if (copy_) {
      copy_->writeAt(block * blockBytes(), reinterpret_cast<const char*>(block_.data()),
                     block_.size() * sizeof(float));
    } else {
      held_.insert(held_.end(), block_.begin(), block_.end());
    }
  }

  std::string path_;
  int64_t heldBytes_;
  std::unique_ptr<ScratchFile> copy_;  // none while the blocks are held in memory
  std::vector<float> held_;
  RecordingLayout layout_;
  std::vector<std::string> notes_;
  std::vector<CsvStretch> stretches_;
  size_t width_ = 0;
  std::vector<float> block_;
  int64_t rows_ = 0;
  int64_t nonFinite_ = 0;
  std::string firstNonFinite_;
};

}  // namespace

std::unique_ptr<RecordingSource> OpenCsv(const std::string& path, double rate, int64_t heldBytes) {
  if (!(rate > 0)) throw CliError(path + ": a CSV recording needs a sample rate (--rate HZ)");
  // This file object ends with the function, which works because CsvSource has read all the text
  // by the time its constructor returns.
  const InputFile file(path);
  return std::make_unique<CsvSource>(file, rate, heldBytes);
}

// Goes through the same parser as OpenCsv, so both refuse the same files with the same messages.
Recording ReadCsv(const std::string& path, double rate) {
  return ReadWhole(*OpenCsv(path, rate), path);
}

}  // namespace modhost
