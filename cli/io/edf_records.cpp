#include "io/edf_records.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "engine/abort_request.h"
#include "io/edf_columns.h"

namespace modhost {

namespace {

// Samples read back from the spools and encoded, about this many at a time.
constexpr size_t kFloatsPerPiece = size_t(1) << 18;

class RecordWriter {
 public:
  RecordWriter(const EdfFilePlan& plan, const std::vector<EdfSignalPlan>& signals,
               const std::vector<EdfSpool>& spools, PlacedFile& file)
      : plan_(plan),
        signals_(signals),
        spools_(spools),
        file_(file),
        columns_(signals.size()),
        samples_(size_t(plan.records.samplesPerRecord)) {}

  // Records [first, end) of the file, a piece of records at a time within each stretch. The
  // spools' chunks whose frames all lie in these records are read by no other writer: each is
  // given back once its records are written, so that the file's pages can take its room.
  void write(int64_t first, int64_t end) {
    const uint64_t chunk = kEdfChunkFrames;
    released_ = (uint64_t(EdfRecordFrame(plan_, first)) + chunk - 1) / chunk;
    const int64_t n = plan_.records.samplesPerRecord;
    const int64_t piece = std::max<int64_t>(1, int64_t(kFloatsPerPiece / signals_.size()) / n);
    int64_t before = 0;  // frames of the stretches before
    for (size_t s = 0; s < plan_.lengths.size(); ++s) {
      const int64_t length = plan_.lengths[s];
      const int64_t stretchFirst = plan_.firstRecord[s];
      const int64_t records = plan_.records.recordsFor(length);
      const int64_t from = std::clamp(first - stretchFirst, int64_t(0), records);
      const int64_t to = std::clamp(end - stretchFirst, int64_t(0), records);
      for (int64_t r0 = from; r0 < to; r0 += piece) {
        StopIfAborted();
        const int64_t count = std::min(piece, to - r0);
        const int64_t begin = r0 * n;
        const int64_t stop = std::min(length, (r0 + count) * n);
        for (const EdfSpool& spool : spools_) {
          for (size_t c = 0; c < spool.range.count; ++c) {
            readColumn(spool, c, before + begin, before + stop);
          }
        }
        for (int64_t r = r0; r < r0 + count; ++r) writeRecord(s, begin, stop, r);
        release(uint64_t(before + stop) / chunk);
      }
      before += length;
    }
  }

 private:
  // Gives back the spools' chunks from the last one given back up to chunk `end`.
  void release(uint64_t end) {
    if (end <= released_) return;
    for (const EdfSpool& spool : spools_) {
      const uint64_t floats = uint64_t(kEdfChunkFrames) * spool.range.count;
      spool.spool->release(spool.first + released_ * floats, (end - released_) * floats);
    }
    released_ = end;
  }

  // Frames [first, end) of channel c of the spool, counted over all stretches, into columns_.
  void readColumn(const EdfSpool& from, size_t c, int64_t first, int64_t end) {
    const uint64_t chunk = kEdfChunkFrames;
    const uint64_t width = from.range.count;
    std::vector<float>& column = columns_[from.range.first + c];
    column.resize(size_t(end - first));
    for (uint64_t at = uint64_t(first); at < uint64_t(end);) {
      const uint64_t k = at / chunk;
      const uint64_t until = std::min(uint64_t(end), (k + 1) * chunk);
      from.spool->read(from.first + k * chunk * width + c * chunk + (at - k * chunk),
                       std::span<float>(column.data() + (at - uint64_t(first)), until - at));
      at = until;
    }
  }

  // Record r of stretch s, whose frames [begin, end) are in columns_; its samples past the end
  // of the stretch repeat the stretch's last one.
  void writeRecord(size_t s, int64_t begin, int64_t end, int64_t r) {
    const int64_t n = plan_.records.samplesPerRecord;
    const size_t annotationBytes = size_t(plan_.annotationSamples) * 2;
    const size_t bytes = size_t(plan_.recordBytes());
    char* at =
        file_.reserve(plan_.headerBytes() + uint64_t(plan_.firstRecord[s] + r) * bytes, bytes);
    const int64_t first = r * n - begin;
    const int64_t real = std::min(n, end - r * n);
    for (size_t c = 0; c < signals_.size(); ++c) {
      const float* from = columns_[c].data() + first;
      if (real == n) {
        signals_[c].encode(std::span<const float>(from, size_t(n)), at);
      } else {
        std::copy_n(from, real, samples_.begin());
        std::fill(samples_.begin() + real, samples_.end(), columns_[c].back());
        signals_[c].encode(samples_, at);
      }
      at += 2 * n;
    }
    const std::string list = TimeKeeping(plan_.onsets[s] + r * plan_.records.recordSteps);
    std::memset(at, 0, annotationBytes);
    std::memcpy(at, list.data(), list.size());
    file_.commit(bytes);
  }

  const EdfFilePlan& plan_;
  const std::vector<EdfSignalPlan>& signals_;
  const std::vector<EdfSpool>& spools_;
  PlacedFile& file_;
  std::vector<std::vector<float>> columns_;  // each channel's frames read back for records
  std::vector<float> samples_;               // a padded record's samples of one signal
  uint64_t released_ = 0;                    // the spools' chunks before it are given back
};

}  // namespace

int64_t EdfRecordFrame(const EdfFilePlan& plan, int64_t record) {
  int64_t before = 0;
  for (size_t s = 0; s < plan.lengths.size(); ++s) {
    const int64_t records = plan.records.recordsFor(plan.lengths[s]);
    if (record < plan.firstRecord[s] + records) {
      return before + std::min(plan.lengths[s],
                               (record - plan.firstRecord[s]) * plan.records.samplesPerRecord);
    }
    before += plan.lengths[s];
  }
  return before;
}

void WriteEdfRecords(const EdfFilePlan& plan, const std::vector<EdfSignalPlan>& signals,
                     const std::vector<EdfSpool>& spools, int64_t first, int64_t end,
                     PlacedFile& file) {
  RecordWriter(plan, signals, spools, file).write(first, end);
}

}  // namespace modhost
