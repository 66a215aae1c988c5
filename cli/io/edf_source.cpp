/*
 * Opens an EDF or BDF file as a source of channels and stretches. Construction does the fixed
 * work: it parses the header, maps channels to the file's data signals, then places the records in
 * time, from their annotations in the plus formats. A later read checks its bounds against that
 * layout, turns channel and stretch into a signal and a first record, and leaves fetching and
 * decoding to the record spans.
 */
#include "io/edf_source.h"

#include <algorithm>
#include <vector>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/edf_formats.h"
#include "io/edf_header.h"
#include "io/edf_record_spans.h"
#include "io/edf_timekeeping.h"
#include "io/input_file.h"

namespace modhost {

namespace {

// The bytes read at once while the time-keeping annotations are gathered, and what one read
// costs beside its bytes: the annotation of each record is read by itself when skipping the
// rest of the record saves more than that.
constexpr size_t kBufferBytes = size_t(1) << 20;
constexpr int64_t kReadCostBytes = 4096;
// Enough of a time-keeping annotation for its onset.
constexpr int64_t kOnsetBytes = 1024;

class EdfSource : public RecordingSource {
 public:
  explicit EdfSource(const std::string& path)
      : file_(path), header_(ReadEdfHeader(file_)), spans_(file_, header_) {
    notes_ = header_.notes;
    for (size_t s = 0; s < header_.signals.size(); ++s) {
      const EdfSignal& signal = header_.signals[s];
      // Channels are numbered without the annotation signals, so a channel's number can differ
      // from its signal's: with annotations as signal 1 of 3, signalOf_ holds 0 and 2.
      if (signal.annotations) continue;
      signalOf_.push_back(s);
      layout_.channels.push_back(
          {signal.label, signal.unit, double(signal.samplesPerRecord) / header_.recordSeconds});
    }
    if (layout_.channels.empty()) {
      throw CliError(path + ": the file holds annotations only, no signal to compute on");
    }
    layout_.identity = header_.identity;
    // Comes last because the stretch lengths are worked out through signalOf_, in the order of the
    // channels.
    placeRecords();
  }

  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }

  // Here `first` counts from the start of the stretch, and the span reader counts from the
  // stretch's first record, so it passes through unchanged. The bounds check supplies what that
  // reader requires of its caller: 10 records of 256 samples allow reads up to sample 2560, and an
  // empty read there is accepted.
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    const EdfStretch& place = stretches_.at(stretch);
    const size_t s = signalOf_.at(channel);
    const int64_t perRecord = header_.signals[s].samplesPerRecord;
    if (first < 0 || first + int64_t(out.size()) > place.records * perRecord) {
      throw CliError(file_.path() + ": samples " + std::to_string(first) + " to " +
                     std::to_string(first + int64_t(out.size())) + " lie outside stretch " +
                     std::to_string(stretch + 1) + " of channel " + std::to_string(channel + 1));
    }
    spans_.read(s, place.firstRecord, first, out);
  }

 private:
  int64_t recordAt(int64_t record) const {
    return header_.headerBytes + record * header_.recordBytes();
  }

  // Stretches from the time-keeping annotations in EDF+; one stretch from 0 s in plain EDF.
  void placeRecords() {
    if (header_.recordCount == 0) throw CliError(file_.path() + ": the file holds no records");
    if (header_.plus) {
      gatherStretches();
    } else {
      stretches_.push_back({0, 0, header_.recordCount});
    }
    for (const EdfStretch& place : stretches_) {
      SourceStretch& shape = layout_.stretches.emplace_back();
      shape.onset = place.onset;
      for (size_t s : signalOf_) {
        shape.lengths.push_back(place.records * header_.signals[s].samplesPerRecord);
      }
    }
  }

  void gatherStretches() {
    const int signal = header_.timekeepingSignal();
    const int64_t slice = std::min<int64_t>(
        int64_t(header_.signals[size_t(signal)].samplesPerRecord) * header_.bytesPerSample(),
        kOnsetBytes);
    StretchGatherer gatherer(file_.path(), header_.recordSeconds);
    const int64_t recordBytes = header_.recordBytes();
    // A record larger than the buffer must go by slice, or the batch below would be 0 and the loop
    // would not advance. Otherwise cost decides: a 114-byte annotation in a 10000-byte record is
    // read alone, since 4210 is less than 10000, while 2000-byte records are read 524 at a time.
    const bool bySlice =
        slice + kReadCostBytes < recordBytes || recordBytes > int64_t(kBufferBytes);
    const int64_t batch = bySlice ? 1 : int64_t(kBufferBytes) / recordBytes;
    std::vector<char> buffer(bySlice ? size_t(slice) : size_t(batch * recordBytes));
    for (int64_t r = 0; r < header_.recordCount; r += batch) {
      // Since r moves by whole batches it may step over a multiple of 4096; this holds for the
      // first batch start at or after each one. With batches of 524, r = 4192 leaves 96 and
      // passes.
      if (r % 4096 < batch) StopIfAborted();
      const int64_t records = std::min(batch, header_.recordCount - r);
      const int64_t start = spans_.start(size_t(signal));
      if (bySlice) {
        file_.readAt(recordAt(r) + start, {buffer.data(), size_t(slice)});
      } else {
        file_.readAt(recordAt(r), {buffer.data(), size_t(records * recordBytes)});
      }
      for (int64_t i = 0; i < records; ++i) {
        // A slice read puts the annotation at the buffer's start; a batch holds whole records, so
        // the signal's offset within the record is added.
        const char* list = buffer.data() + (bySlice ? 0 : i * recordBytes + start);
        gatherer.add(r + i, RecordOnset(file_.path(), r + i, list, size_t(slice)));
      }
    }
    stretches_ = gatherer.stretches();
    if (!header_.discontinuous && stretches_.size() > 1) {
      const std::string family = header_.bdf ? "BDF" : "EDF";
      const EdfStretch& second = stretches_[1];
      notes_.push_back("the header says " + family +
                       "+C (continuous), but its time-keeping annotations show a gap before " +
                       "record " + std::to_string(second.firstRecord + 1) + " (at " +
                       std::to_string(second.onset) + " s): read as discontinuous, in " +
                       std::to_string(stretches_.size()) + " stretches");
    }
  }

  // file_ and header_ must stay declared before spans_: members are built in this order, the
  // header is read from the file, and spans_ keeps references to both and walks the header's
  // signals as it is built.
  InputFile file_;
  EdfHeader header_;
  RecordingLayout layout_;
  std::vector<std::string> notes_;
  std::vector<size_t> signalOf_;  // the signal of each channel
  std::vector<EdfStretch> stretches_;
  EdfRecordSpans spans_;
};

}  // namespace

std::unique_ptr<RecordingSource> OpenEdf(const std::string& path) {
  return std::make_unique<EdfSource>(path);
}

Recording ReadEdf(const std::string& path) {
  return ReadWhole(*OpenEdf(path), path);
}

}  // namespace modhost
