// Writes a CSV recording as its samples come: the header, then one row per sample, a blank
// line between stretches. The rows are gathered into pieces, which a thread of their own
// formats and writes while the next ones are computed.
#include <algorithm>
#include <memory>
#include <span>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/csv_format.h"
#include "io/csv_row_writer.h"
#include "io/output_stream.h"
#include "io/sink_order.h"

namespace modhost {

namespace {

std::string HeaderCell(const RecordingChannel& channel) {
  std::string text =
      channel.unit.empty() ? channel.label : channel.label + " (" + channel.unit + ")";
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Values gathered before they are handed to the thread that writes them.
constexpr size_t kValuesPerPiece = size_t(1) << 19;

class CsvSink : public RecordingSink {
 public:
  CsvSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : order_(OfOneRate(layout, destination), destination),
        out_(path, destination),
        width_(layout.channels.size()),
        rows_(out_) {
    std::string header;
    for (size_t c = 0; c < layout.channels.size(); ++c) {
      header += (c ? "," : "") + HeaderCell(layout.channels[c]);
    }
    out_.write(header + "\n");
    piece_.width = width_;
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    order_.take(stretch, channels);
    if (stretch > begun_ && !piece_.values.empty()) handOver();
    piece_.blankLines += stretch - begun_;
    begun_ = stretch;
    const size_t width = channels.size();
    if (width == 0) return;
    const size_t length = channels.front().size();
    for (size_t first = 0; first < length;) {
      const size_t at = piece_.values.size();
      const size_t room = at < kValuesPerPiece ? (kValuesPerPiece - at) / width : 0;
      const size_t rows = std::min(length - first, std::max<size_t>(room, 1));
      piece_.values.resize(at + rows * width);
      float* to = piece_.values.data() + at;
      for (size_t i = first; i < first + rows; ++i) {
        for (std::span<const float> channel : channels) *to++ = channel[i];
      }
      first += rows;
      if (piece_.values.size() + width > kValuesPerPiece) handOver();
    }
  }

  std::vector<std::string> finish() override {
    order_.checkComplete();
    if (piece_.blankLines > 0 || !piece_.values.empty()) handOver();
    rows_.finish();
    piece_ = {};
    for (; begun_ + 1 < order_.stretches(); ++begun_) out_.write("\n");
    out_.close();
    return {};
  }

 private:
  static const RecordingLayout& OfOneRate(const RecordingLayout& layout,
                                          const std::string& destination) {
    for (const RecordingChannel& channel : layout.channels) {
      if (channel.rate != layout.channels.front().rate) {
        throw CliError(destination + ": the channels of a CSV file share one sample rate");
      }
    }
    return layout;
  }

  void handOver() {
    StopIfAborted();
    rows_.write(piece_);
    piece_.width = width_;
  }

  SinkOrder order_;
  OutputStream out_;
  size_t width_;
  CsvRowWriter rows_;
  CsvPiece piece_;    // the rows gathered since the last piece was handed over
  size_t begun_ = 0;  // the last stretch whose blank line is given
};

}  // namespace

std::unique_ptr<RecordingSink> CreateCsvSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<CsvSink>(path, destination, layout);
}

}  // namespace modhost
