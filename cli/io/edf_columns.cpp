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

EdfColumns::EdfColumns(const RecordingLayout& layout, ChannelRange range, SampleSpool& spool,
                       const std::string& destination)
    : destination_(destination),
      order_(Slice(layout, range), destination),
      spool_(spool),
      low_(range.count, INFINITY),
      high_(range.count, -INFINITY),
      staging_(kEdfChunkFrames * range.count) {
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
  // Into the spool in chunks of kEdfChunkFrames frames, each channel's run after the other's.
  for (size_t first = 0; first < length;) {
    const size_t take = std::min(kEdfChunkFrames - staged_, length - first);
    for (size_t c = 0; c < width; ++c) {
      std::memcpy(staging_.data() + c * kEdfChunkFrames + staged_, channels[c].data() + first,
                  take * sizeof(float));
    }
    staged_ += take;
    first += take;
    if (staged_ == kEdfChunkFrames) stage();
  }
}

void EdfColumns::complete() {
  order_.checkComplete();
  if (staged_ != 0) stage();
  spool_.flush();
}

// The staged chunk into the spool, whole (the last one's unused frames too, so that every
// chunk takes the same room).
void EdfColumns::stage() {
  float* to = spool_.reserve(staging_.size());
  std::memcpy(to, staging_.data(), staging_.size() * sizeof(float));
  spool_.commit(staging_.size());
  staged_ = 0;
}

}  // namespace modhost
