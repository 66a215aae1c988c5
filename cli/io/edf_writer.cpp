// EDF+ files written as their samples come: EDF+C for one stretch, EDF+D for several, each
// record placed by its time-keeping annotation. The header's physical ranges need every
// sample, so the samples wait in a spool beside the output, and finish() writes the file.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/edf_formats.h"
#include "io/edf_header.h"
#include "io/edf_output_plan.h"
#include "io/number_text.h"
#include "io/output_stream.h"
#include "io/sample_spool.h"
#include "io/sink_order.h"

namespace modhost {

namespace {

// Samples read back from the spool and encoded, about this many at a time.
constexpr size_t kFloatsPerPiece = size_t(1) << 20;
// The frames of a chunk of the spool.
constexpr size_t kChunkFrames = 16384;

struct SampleExtremes {
  float low;
  float high;
  bool finite;
};

// The lowest and highest of finite samples, four lanes at a time; `finite` is false when any
// sample is infinite or not a number (the extremes then mean nothing).
SampleExtremes Extremes(std::span<const float> samples) {
  __m128 low = _mm_set1_ps(INFINITY);
  __m128 high = _mm_set1_ps(-INFINITY);
  __m128 bad = _mm_setzero_ps();
  const __m128 largest = _mm_set1_ps(3.4028235e38f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  size_t i = 0;
  for (; i + 4 <= samples.size(); i += 4) {
    const __m128 v = _mm_loadu_ps(samples.data() + i);
    low = _mm_min_ps(v, low);
    high = _mm_max_ps(v, high);
    bad = _mm_or_ps(bad, _mm_cmpnle_ps(_mm_and_ps(v, magnitude), largest));
  }
  float lows[4], highs[4];
  _mm_storeu_ps(lows, low);
  _mm_storeu_ps(highs, high);
  SampleExtremes extremes{std::min({lows[0], lows[1], lows[2], lows[3]}),
                          std::max({highs[0], highs[1], highs[2], highs[3]}),
                          _mm_movemask_ps(bad) == 0};
  for (; i < samples.size(); ++i) {
    const float v = samples[i];
    extremes.low = std::min(extremes.low, v);
    extremes.high = std::max(extremes.high, v);
    extremes.finite = extremes.finite && std::isfinite(v);
  }
  return extremes;
}

float FirstZero(std::span<const float> samples) {
  return *std::find(samples.begin(), samples.end(), 0.0f);
}

class EdfSink : public RecordingSink {
 public:
  EdfSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : path_(path),
        destination_(destination),
        order_(layout, destination),
        channels_(OfOneRate(layout.channels, destination)),
        identity_(EdfIdentity(layout.identity)) {
    const double rate = channels_.front().rate;
    continuous_ = order_.stretches() == 1;
    signals_ = PlanEdfSignals(channels_, notes_);
    std::vector<int64_t> lengths;
    for (size_t s = 0; s < order_.stretches(); ++s) lengths.push_back(order_.length(s));
    records_ = PlanEdfRecords(rate, lengths, destination);
    notes_.insert(notes_.end(), records_.notes.begin(), records_.notes.end());

    size_t longestList = 0;
    int64_t previousEnd = INT64_MIN;
    for (size_t s = 0; s < order_.stretches(); ++s) {
      const double onset = layout.stretches[s].onset;
      const int64_t steps = EdfOnsetSteps(onset, destination);
      if (steps < previousEnd) {
        throw CliError(destination + ": the stretch at " + std::to_string(onset) +
                       " s would overlap the one before it, whose last record is filled up");
      }
      previousEnd = steps + records_.recordsFor(order_.length(s)) * records_.recordSteps;
      onsets_.push_back(steps);
      recordCount_ += records_.recordsFor(order_.length(s));
      longestList = std::max(longestList, TimeKeeping(previousEnd).size());
    }
    if (continuous_) moveStartToFirstRecord(layout.identity);
    for (int64_t steps : onsets_) {
      longestList = std::max(longestList, TimeKeeping(steps).size());
    }
    annotationSamples_ = int32_t((longestList + 1) / 2 + 4);
    low_.assign(channels_.size(), INFINITY);
    high_.assign(channels_.size(), -INFINITY);
    spool_.emplace(path, destination);
    staging_.resize(kChunkFrames * channels_.size());
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    order_.take(stretch, channels);
    StopIfAborted();
    const size_t width = channels.size();
    const size_t length = channels.front().size();
    for (size_t c = 0; c < width; ++c) {
      const std::span<const float> samples = channels[c];
      const auto [low, high, finite] = Extremes(samples);
      if (!finite) {
        for (float v : samples) {
          if (!std::isfinite(v)) {
            throw CliError(destination_ + ": channel \"" + channels_[c].label +
                           "\" holds the value " + FloatText(v) + ", which EDF cannot store");
          }
        }
      }
      // As one pass of "v < low ? v : low" over everything so far would leave them: of equal
      // extremes, the first (which tells -0 from +0).
      if (low < low_[c]) low_[c] = low == 0 ? FirstZero(samples) : low;
      if (high > high_[c]) high_[c] = high == 0 ? FirstZero(samples) : high;
    }
    // Into the spool in chunks of kChunkFrames frames, each channel's run after the other's.
    for (size_t first = 0; first < length;) {
      const size_t take = std::min(kChunkFrames - staged_, length - first);
      for (size_t c = 0; c < width; ++c) {
        std::memcpy(staging_.data() + c * kChunkFrames + staged_, channels[c].data() + first,
                    take * sizeof(float));
      }
      staged_ += take;
      first += take;
      if (staged_ == kChunkFrames) stage();
    }
  }

  std::vector<std::string> finish() override {
    order_.checkComplete();
    for (size_t c = 0; c < signals_.size(); ++c) signals_[c].setRange(low_[c], high_[c]);
    out_.emplace(path_, destination_);
    samples_.resize(size_t(records_.samplesPerRecord));
    writeHeader();
    const size_t width = channels_.size();
    const int64_t n = records_.samplesPerRecord;
    if (staged_ != 0) stage();
    const int64_t piece = std::max<int64_t>(1, int64_t(kFloatsPerPiece / width) / n);
    columns_.resize(width);
    for (size_t s = 0; s < order_.stretches(); ++s) {
      const int64_t length = order_.length(s);
      const int64_t records = records_.recordsFor(length);
      for (int64_t first = 0; first < records; first += piece) {
        StopIfAborted();
        const int64_t count = std::min(piece, records - first);
        const int64_t begin = first * n;
        const int64_t end = std::min(length, (first + count) * n);
        for (size_t c = 0; c < width; ++c) {
          readColumn(c, order_.before(s) + begin, order_.before(s) + end);
        }
        for (int64_t r = first; r < first + count; ++r) {
          writeRecord(begin, end, r, onsets_[s] + r * records_.recordSteps);
        }
      }
    }
    out_->close();
    spool_.reset();
    return notes_;
  }

 private:
  void writeHeader() {
    EdfFixedHeader fixed{};
    const size_t signals = signals_.size() + 1;
    SetField(fixed.version, "0");
    SetField(fixed.patient, identity_.patient);
    SetField(fixed.recording, identity_.recording);
    SetField(fixed.startDate, identity_.startDate);
    SetField(fixed.startTime, identity_.startTime);
    SetField(fixed.headerBytes, std::to_string(256 * (signals + 1)));
    SetField(fixed.reserved, continuous_ ? "EDF+C" : "EDF+D");
    SetField(fixed.recordCount, std::to_string(recordCount_));
    SetField(fixed.recordSeconds, records_.recordSecondsText);
    SetField(fixed.signalCount, std::to_string(signals));
    std::vector<EdfSignalHeader> headers(signals);
    for (size_t s = 0; s < signals; ++s) {
      EdfSignalHeader& header = headers[s];
      const bool annotation = s == signals_.size();
      SetField(header.label, annotation ? "EDF Annotations" : signals_[s].label);
      SetField(header.transducer, "");
      SetField(header.physicalDimension, annotation ? "" : signals_[s].unit);
      SetField(header.physicalMinimum, annotation ? "-1" : signals_[s].physicalMinimumText);
      SetField(header.physicalMaximum, annotation ? "1" : signals_[s].physicalMaximumText);
      SetField(header.digitalMinimum, "-32768");
      SetField(header.digitalMaximum, "32767");
      SetField(header.prefiltering, "");
      SetField(header.samplesPerRecord,
               std::to_string(annotation ? annotationSamples_ : records_.samplesPerRecord));
      SetField(header.reserved, "");
    }
    out_->write(std::string_view(reinterpret_cast<const char*>(&fixed), sizeof fixed));
    out_->write(PackSignalHeaders(headers));
  }

  // EDF+C readers take the file to begin with its first record (a first onset of a second or
  // more is refused), so a stretch that begins later moves the start time on by its whole
  // seconds. When the moved start lies beyond the years the header holds, the file is EDF+D,
  // which keeps the onset in its first record.
  void moveStartToFirstRecord(RecordingIdentity identity) {
    const int64_t first = onsets_.front();
    const int64_t seconds =
        (first >= 0 ? first : first - kEdfStepsPerSecond + 1) / kEdfStepsPerSecond;
    if (seconds == 0) return;
    const auto moved = MovedStart(identity_.startDate, identity_.startTime, seconds);
    if (!moved) {
      continuous_ = false;
      notes_.push_back("the stretch begins " + std::to_string(seconds) +
                       " s from the start, which an EDF+C file cannot say: the file is EDF+D");
      return;
    }
    identity.startDate = moved->first;
    identity.startTime = moved->second;
    identity_ = EdfIdentity(identity);
    onsets_.front() -= seconds * kEdfStepsPerSecond;
    notes_.push_back("the stretch begins " + std::to_string(seconds) +
                     " s from the start: the file's start time is moved on to " + moved->second +
                     " on " + moved->first + ", where its first record begins");
  }

  // The staged chunk into the spool, whole (the last one's unused frames too, so that every
  // chunk takes the same room).
  void stage() {
    float* to = spool_->reserve(staging_.size());
    std::memcpy(to, staging_.data(), staging_.size() * sizeof(float));
    spool_->commit(staging_.size());
    staged_ = 0;
  }

  // Frames [first, end) of channel c, counted over all stretches, from the spool into columns_.
  void readColumn(size_t c, int64_t first, int64_t end) {
    const uint64_t chunk = kChunkFrames;
    const uint64_t width = channels_.size();
    columns_[c].resize(size_t(end - first));
    for (uint64_t at = uint64_t(first); at < uint64_t(end);) {
      const uint64_t k = at / chunk;
      const uint64_t until = std::min(uint64_t(end), (k + 1) * chunk);
      spool_->read(k * chunk * width + c * chunk + (at - k * chunk),
                   std::span<float>(columns_[c].data() + (at - uint64_t(first)), until - at));
      at = until;
    }
  }

  // Record r of a stretch whose frames [begin, end) are in columns_; its samples past the end
  // of the stretch repeat the stretch's last one.
  void writeRecord(int64_t begin, int64_t end, int64_t r, int64_t onsetSteps) {
    const size_t width = channels_.size();
    const int64_t n = records_.samplesPerRecord;
    const size_t bytes = size_t(n) * width * 2 + size_t(annotationSamples_) * 2;
    char* const record = out_->reserve(bytes);
    char* at = record;
    const int64_t first = r * n - begin;
    const int64_t real = std::min(n, end - r * n);
    for (size_t c = 0; c < width; ++c) {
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
    const std::string list = TimeKeeping(onsetSteps);
    std::memset(at, 0, size_t(annotationSamples_) * 2);
    std::memcpy(at, list.data(), list.size());
    out_->commit(bytes);
  }

  static std::vector<RecordingChannel> OfOneRate(const std::vector<RecordingChannel>& channels,
                                                 const std::string& destination) {
    if (channels.empty()) throw CliError(destination + ": no channels to write");
    for (const RecordingChannel& channel : channels) {
      if (channel.rate != channels.front().rate) {
        throw CliError(destination +
                       ": the channels of an EDF file written by modhost share one rate");
      }
    }
    return channels;
  }

  std::string path_;
  std::string destination_;
  SinkOrder order_;
  std::vector<RecordingChannel> channels_;
  EdfIdentityFields identity_;
  std::vector<EdfSignalPlan> signals_;
  EdfRecordPlan records_;
  std::vector<std::string> notes_;
  std::vector<int64_t> onsets_;  // each stretch's, in steps of 100 ns
  int64_t recordCount_ = 0;
  int32_t annotationSamples_ = 0;
  bool continuous_ = false;  // EDF+C, else EDF+D
  std::vector<float> low_;
  std::vector<float> high_;
  std::vector<float> staging_;               // the chunk being filled, channel after channel
  size_t staged_ = 0;                        // its frames so far
  std::vector<std::vector<float>> columns_;  // each channel's frames read back for records
  std::vector<float> samples_;               // a padded record's samples of one signal
  std::optional<SampleSpool> spool_;
  std::optional<OutputStream> out_;
};

}  // namespace

std::unique_ptr<RecordingSink> CreateEdfSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<EdfSink>(path, destination, layout);
}

}  // namespace modhost
