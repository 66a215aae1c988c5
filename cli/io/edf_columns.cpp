#include "io/edf_columns.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/number_text.h"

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

// The channels `range` of the layout.
RecordingLayout Slice(const RecordingLayout& layout, ChannelRange range) {
  RecordingLayout slice;
  const auto first = long(range.first);
  const auto end = long(range.first + range.count);
  slice.channels.assign(layout.channels.begin() + first, layout.channels.begin() + end);
  for (const SourceStretch& stretch : layout.stretches) {
    slice.stretches.push_back(
        {stretch.onset, {stretch.lengths.begin() + first, stretch.lengths.begin() + end}});
  }
  return slice;
}

}  // namespace

EdfColumns::EdfColumns(const EdfFilePlan& plan, const RecordingLayout& layout, ChannelRange range,
                       const std::string& path, const std::string& destination, bool annotations)
    : plan_(plan),
      range_(range),
      destination_(destination),
      annotations_(annotations),
      order_(Slice(layout, range), destination),
      low_(range.count, INFINITY),
      high_(range.count, -INFINITY),
      staging_(kChunkFrames * range.count),
      spool_(path, destination) {
  for (size_t c = 0; c < range.count; ++c) {
    labels_.push_back(layout.channels[range.first + c].label);
  }
}

void EdfColumns::append(size_t stretch, std::span<const std::span<const float>> channels) {
  order_.take(stretch, channels);
  StopIfAborted();
  const size_t width = channels.size();
  const size_t length = channels.empty() ? 0 : channels.front().size();
  for (size_t c = 0; c < width; ++c) {
    const std::span<const float> samples = channels[c];
    const auto [low, high, finite] = Extremes(samples);
    if (!finite) {
      for (float v : samples) {
        if (!std::isfinite(v)) {
          throw CliError(destination_ + ": channel \"" + labels_[c] + "\" holds the value " +
                         FloatText(v) + ", which EDF cannot store");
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

void EdfColumns::write(const std::vector<EdfSignalPlan>& signals, PlacedFile& file) {
  const size_t width = range_.count;
  const int64_t n = plan_.records.samplesPerRecord;
  samples_.resize(size_t(n));
  if (staged_ != 0) stage();
  const int64_t piece = std::max<int64_t>(1, int64_t(kFloatsPerPiece / width) / n);
  columns_.resize(width);
  int64_t before = 0;  // frames of the stretches before
  for (size_t s = 0; s < plan_.lengths.size(); ++s) {
    const int64_t length = plan_.lengths[s];
    const int64_t records = plan_.records.recordsFor(length);
    for (int64_t first = 0; first < records; first += piece) {
      StopIfAborted();
      const int64_t count = std::min(piece, records - first);
      const int64_t begin = first * n;
      const int64_t end = std::min(length, (first + count) * n);
      for (size_t c = 0; c < width; ++c) readColumn(c, before + begin, before + end);
      for (int64_t r = first; r < first + count; ++r) {
        writeRecord(signals, file, s, begin, end, r);
      }
    }
    before += length;
  }
}

// The staged chunk into the spool, whole (the last one's unused frames too, so that every
// chunk takes the same room).
void EdfColumns::stage() {
  float* to = spool_.reserve(staging_.size());
  std::memcpy(to, staging_.data(), staging_.size() * sizeof(float));
  spool_.commit(staging_.size());
  staged_ = 0;
}

// Frames [first, end) of channel c, counted over all stretches, from the spool into columns_.
void EdfColumns::readColumn(size_t c, int64_t first, int64_t end) {
  const uint64_t chunk = kChunkFrames;
  const uint64_t width = range_.count;
  columns_[c].resize(size_t(end - first));
  for (uint64_t at = uint64_t(first); at < uint64_t(end);) {
    const uint64_t k = at / chunk;
    const uint64_t until = std::min(uint64_t(end), (k + 1) * chunk);
    spool_.read(k * chunk * width + c * chunk + (at - k * chunk),
                std::span<float>(columns_[c].data() + (at - uint64_t(first)), until - at));
    at = until;
  }
}

// The range's slice of record r of stretch s, whose frames [begin, end) are in columns_; its
// samples past the end of the stretch repeat the stretch's last one.
void EdfColumns::writeRecord(const std::vector<EdfSignalPlan>& signals, PlacedFile& file, size_t s,
                             int64_t begin, int64_t end, int64_t r) {
  const int64_t n = plan_.records.samplesPerRecord;
  const size_t annotationBytes = annotations_ ? size_t(plan_.annotationSamples) * 2 : 0;
  const size_t bytes = size_t(n) * range_.count * 2 + annotationBytes;
  const uint64_t offset = plan_.headerBytes() +
                          uint64_t(plan_.firstRecord[s] + r) * plan_.recordBytes() +
                          uint64_t(n) * range_.first * 2;
  char* at = file.reserve(offset, bytes);
  const int64_t first = r * n - begin;
  const int64_t real = std::min(n, end - r * n);
  for (size_t c = 0; c < range_.count; ++c) {
    const EdfSignalPlan& signal = signals[range_.first + c];
    const float* from = columns_[c].data() + first;
    if (real == n) {
      signal.encode(std::span<const float>(from, size_t(n)), at);
    } else {
      std::copy_n(from, real, samples_.begin());
      std::fill(samples_.begin() + real, samples_.end(), columns_[c].back());
      signal.encode(samples_, at);
    }
    at += 2 * n;
  }
  if (annotations_) {
    const std::string list = TimeKeeping(plan_.onsets[s] + r * plan_.records.recordSteps);
    std::memset(at, 0, annotationBytes);
    std::memcpy(at, list.data(), list.size());
  }
  file.commit(bytes);
}

}  // namespace modhost
