// Writes a CSV recording as its samples come: the header, then one row per sample, a blank
// line between stretches. Large pieces are formatted by several threads, each its own rows,
// and written in order, so the bytes are those of one thread.
#include <algorithm>
#include <memory>
#include <thread>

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

// Values formatted per piece and per thread: enough for a thread to be worth starting.
constexpr size_t kValuesPerPiece = size_t(1) << 20;
constexpr size_t kValuesPerThread = size_t(1) << 16;
constexpr size_t kMostThreads = 8;

// Rows [first, end) of the channels, formatted at `to`; answers the end of the text.
char* FormatRows(std::span<const std::span<const float>> channels, size_t first, size_t end,
                 char* to) {
  for (size_t i = first; i < end; ++i) {
    for (std::span<const float> channel : channels) {
      to = PutFloatText(to, channel[i]);
      *to++ = ',';
    }
    to[-1] = '\n';
  }
  return to;
}

class CsvSink : public RecordingSink {
 public:
  CsvSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : order_(OfOneRate(layout, destination), destination),
        out_(path, destination),
        threads_(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads)) {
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
    if (width == 0) return;
    const size_t rowMost = width * (kFloatTextMost + 1);
    const size_t rowsPerPiece = std::max<size_t>(1, kValuesPerPiece / width);
    for (size_t first = 0; first < length; first += rowsPerPiece) {
      StopIfAborted();
      const size_t rows = std::min(rowsPerPiece, length - first);
      const size_t parts = std::clamp<size_t>(rows * width / kValuesPerThread, 1, threads_);
      if (parts == 1) {
        char* const begin = out_.reserve(rows * rowMost);
        out_.commit(size_t(FormatRows(channels, first, first + rows, begin) - begin));
        continue;
      }
      texts_.resize(parts);
      std::vector<std::thread> helpers;
      auto format = [&](size_t part) {
        const size_t from = first + rows * part / parts;
        const size_t to = first + rows * (part + 1) / parts;
        texts_[part].resize((to - from) * rowMost);
        char* const begin = texts_[part].data();
        texts_[part].resize(size_t(FormatRows(channels, from, to, begin) - begin));
      };
      for (size_t part = 1; part < parts; ++part) helpers.emplace_back(format, part);
      format(0);
      for (std::thread& helper : helpers) helper.join();
      for (const std::string& text : texts_) out_.write(text);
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
  size_t threads_;
  std::vector<std::string> texts_;  // each thread's rows of a piece
  size_t begun_ = 0;                // the last stretch whose blank line is written
};

}  // namespace

std::unique_ptr<RecordingSink> CreateCsvSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<CsvSink>(path, destination, layout);
}

}  // namespace modhost
