// Writes a CSV recording as its samples come: the header, then one row per sample, a blank
// line between stretches.
#include <memory>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/csv_format.h"
#include "io/number_text.h"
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

// Rows formatted straight into the stream's buffer, this many at a time.
constexpr size_t kRowsPerPiece = 4096;

class CsvSink : public RecordingSink {
 public:
  CsvSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : order_(OfOneRate(layout, destination), destination), out_(path, destination) {
    std::string header;
    for (size_t c = 0; c < layout.channels.size(); ++c) {
      header += (c ? "," : "") + HeaderCell(layout.channels[c]);
    }
    out_.write(header + "\n");
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    order_.take(stretch, channels);
    for (; begun_ < stretch; ++begun_) out_.write("\n");
    const size_t width = channels.size();
    const size_t length = width == 0 ? 0 : channels.front().size();
    const size_t rowMost = width * (kFloatTextMost + 1);
    for (size_t first = 0; first < length; first += kRowsPerPiece) {
      StopIfAborted();
      const size_t rows = std::min(kRowsPerPiece, length - first);
      char* const begin = out_.reserve(rows * rowMost);
      char* at = begin;
      for (size_t i = first; i < first + rows; ++i) {
        for (size_t c = 0; c < width; ++c) {
          at = PutFloatText(at, channels[c][i]);
          *at++ = ',';
        }
        at[-1] = '\n';
      }
      out_.commit(size_t(at - begin));
    }
  }

  std::vector<std::string> finish() override {
    order_.checkComplete();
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

  SinkOrder order_;
  OutputStream out_;
  size_t begun_ = 0;  // the last stretch whose blank line is written
};

}  // namespace

std::unique_ptr<RecordingSink> CreateCsvSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<CsvSink>(path, destination, layout);
}

}  // namespace modhost
