#include "io/edf_record_spans.h"

#include <algorithm>

#include "io/edf_scale.h"

namespace modhost {

namespace {

// The bytes of one span, and what one read costs beside its bytes: each record's part is
// read by itself when skipping the rest of the record saves more than that.
constexpr int64_t kSpanBytes = int64_t(1) << 21;
constexpr int64_t kReadCostBytes = 4096;

}  // namespace

EdfRecordSpans::EdfRecordSpans(const InputFile& file, const EdfHeader& header)
    : file_(file), header_(header) {
  int64_t offset = 0;
  for (const EdfSignal& signal : header_.signals) {
    starts_.push_back(offset);
    offset += int64_t(signal.samplesPerRecord) * header_.bytesPerSample();
  }
}

void EdfRecordSpans::read(size_t s, int64_t firstRecord, int64_t first, std::span<float> out) {
  if (out.empty()) return;
  const int64_t width = header_.bytesPerSample();
  const int64_t perRecord = header_.signals[s].samplesPerRecord;
  if (starts_[s] < low_ || starts_[s] + perRecord * width > high_ || low_ == high_) widen(s);
  if (high_ - low_ > kSpanBytes) return readAlone(s, firstRecord, first, out);
  const EdfScale& scale = header_.signals[s].scale;
  const int64_t last = firstRecord + (first + int64_t(out.size()) - 1) / perRecord;
  size_t done = 0;
  while (done < out.size()) {
    const int64_t at = first + int64_t(done);
    int64_t record = firstRecord + at / perRecord;
    int64_t within = at % perRecord;
    Span* span = holding(record);
    if (span == nullptr) span = &load(record, last);
    span->used = ++uses_;
    for (; record < span->first + span->count && done < out.size(); ++record, within = 0) {
      const int64_t count = std::min(perRecord - within, int64_t(out.size() - done));
      const char* bytes = span->bytes.data() + (record - span->first) * (high_ - low_) +
                          (starts_[s] - low_) + within * width;
      DecodeSamples(bytes, size_t(count), int(width), scale, out.data() + done);
      done += size_t(count);
    }
  }
}

// Makes the kept part of each record reach signal s too; the spans read so far lack it.
void EdfRecordSpans::widen(size_t s) {
  const int64_t begin = starts_[s];
  const int64_t end =
      begin + int64_t(header_.signals[s].samplesPerRecord) * header_.bytesPerSample();
  if (low_ == high_) {
    low_ = begin;
    high_ = end;
  } else {
    low_ = std::min(low_, begin);
    high_ = std::max(high_, end);
  }
  if (high_ - low_ + kReadCostBytes >= header_.recordBytes()) {
    low_ = 0;
    high_ = header_.recordBytes();
  }
  for (Span& span : spans_) span.count = 0;
}

EdfRecordSpans::Span* EdfRecordSpans::holding(int64_t record) {
  for (Span& span : spans_) {
    if (record >= span.first && record < span.first + span.count) return &span;
  }
  return nullptr;
}

// Records [record, last] or as many of them as a span holds, into the span used least lately:
// whole records in one read, or each record's kept part by itself.
EdfRecordSpans::Span& EdfRecordSpans::load(int64_t record, int64_t last) {
  Span& span = spans_[0].used <= spans_[1].used ? spans_[0] : spans_[1];
  const int64_t kept = high_ - low_;
  const int64_t recordBytes = header_.recordBytes();
  span.first = record;
  span.count = 0;
  const int64_t count = std::clamp<int64_t>(last - record + 1, 1, kSpanBytes / kept);
  // Room for a whole span at once: grown a signal at a time, each new size would be new memory.
  if (span.bytes.capacity() < size_t(kSpanBytes)) span.bytes.reserve(size_t(kSpanBytes));
  span.bytes.resize(size_t(count * kept));
  const int64_t at = header_.headerBytes + record * recordBytes;
  if (kept == recordBytes) {
    file_.readAt(at, span.bytes);
  } else {
    for (int64_t r = 0; r < count; ++r) {
      file_.readAt(at + r * recordBytes + low_, {span.bytes.data() + r * kept, size_t(kept)});
    }
  }
  span.count = count;
  return span;
}

// A signal read by itself, a part of a record at a time, when the kept part of one record
// would not fit a span.
void EdfRecordSpans::readAlone(size_t s, int64_t firstRecord, int64_t first, std::span<float> out) {
  const EdfSignal& signal = header_.signals[s];
  const int64_t width = header_.bytesPerSample();
  const int64_t perRecord = signal.samplesPerRecord;
  const int64_t most = kSpanBytes / width;
  alone_.resize(size_t(std::min(perRecord, most) * width));
  size_t done = 0;
  while (done < out.size()) {
    const int64_t at = first + int64_t(done);
    const int64_t record = firstRecord + at / perRecord;
    const int64_t within = at % perRecord;
    const int64_t count = std::min({perRecord - within, int64_t(out.size() - done), most});
    file_.readAt(header_.headerBytes + record * header_.recordBytes() + starts_[s] + within * width,
                 {alone_.data(), size_t(count * width)});
    DecodeSamples(alone_.data(), size_t(count), int(width), signal.scale, out.data() + done);
    done += size_t(count);
  }
}

}  // namespace modhost
