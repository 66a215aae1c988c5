// WAV recordings read through libsndfile.
#include <endian.h>
#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cli_error.h"
#include "io/input_file.h"
#include "io/recording_source.h"
#include "io/sound_file.h"
#include "io/wav_format.h"
#include "io/wav_source.h"

namespace modhost {

namespace {

// The head of a RIFF chunk.
struct RiffChunk {
  char id[4];
  uint32_t size;  // little-endian bytes of data after this head
};
static_assert(offsetof(RiffChunk, id) == 0);
static_assert(offsetof(RiffChunk, size) == 4);
static_assert(sizeof(RiffChunk) == 8);

// libsndfile reads what there is of a data chunk that the file cuts short; a WAV file whose
// data chunk runs past its end is refused here instead.
void CheckDataChunk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char form[12];
  if (!in.read(form, sizeof form) || std::memcmp(form, "RIFF", 4) != 0) return;
  std::error_code failed;
  const uintmax_t fileBytes = std::filesystem::file_size(path, failed);
  if (failed) return;
  uintmax_t at = sizeof form;
  RiffChunk chunk{};
  while (in.read(reinterpret_cast<char*>(&chunk), sizeof chunk)) {
    const uintmax_t size = le32toh(chunk.size);
    if (std::memcmp(chunk.id, "data", 4) == 0) {
      if (at + sizeof chunk + size > fileBytes) {
        throw CliError(path + ": the file is truncated: its data chunk promises " +
                       std::to_string(size) + " bytes, but " +
                       std::to_string(fileBytes - at - sizeof chunk) + " follow");
      }
      return;
    }
    at += sizeof chunk + size + (size & 1);  // chunks are padded to even sizes
    in.seekg(std::streamoff(at));
  }
}

// The name libsndfile gives a major format.
std::string FormatName(int format) {
  SF_FORMAT_INFO name{};
  name.format = format & SF_FORMAT_TYPEMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &name, sizeof name) != 0 || name.name == nullptr) {
    return "of an unknown format";
  }
  return name.name;
}

bool IsWav(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

const std::string& RegularFile(const std::string& path) {
  CheckRegularFile(path);
  return path;
}

// Frames are read this many at a time and the channel asked for is taken out of them.
constexpr sf_count_t kChunkFrames = 16384;

class WavSource : public RecordingSource {
 public:
  explicit WavSource(const std::string& path)
      : path_(RegularFile(path)), file_(std::make_unique<SoundFile>(path, info_)) {
    if (!IsWav(info_.format)) {
      throw CliError(path + ": the file is " + FormatName(info_.format) +
                     ", not WAV, though it is named .wav (modhost reads WAV)");
    }
    CheckDataChunk(path);
    if (info_.channels < 1 || info_.samplerate < 1) {
      throw CliError(path + ": the WAV header names no channels or no rate");
    }
    if (info_.frames <= 0) throw CliError(path + ": the file holds no samples");
    CheckFrameCount();
    for (int c = 0; c < info_.channels; ++c) {
      layout_.channels.push_back(
          {"channel " + std::to_string(c + 1), "", double(info_.samplerate)});
    }
    layout_.stretches.push_back({0, std::vector<int64_t>(size_t(info_.channels), info_.frames)});
  }

  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }

  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    if (stretch != 0 || channel >= size_t(info_.channels) || first < 0 ||
        first + int64_t(out.size()) > info_.frames) {
      throw CliError(path_ + ": samples " + std::to_string(first) + " to " +
                     std::to_string(first + int64_t(out.size())) + " lie outside stretch " +
                     std::to_string(stretch + 1) + " of channel " + std::to_string(channel + 1));
    }
    moveTo(first);
    const size_t channels = size_t(info_.channels);
    size_t done = 0;
    while (done < out.size()) {
      const sf_count_t got = readFrames(sf_count_t(out.size() - done));
      for (sf_count_t i = 0; i < got; ++i)
        out[done + size_t(i)] = frames_[size_t(i) * channels + channel];
      done += size_t(got);
    }
  }

 private:
  // A compressed file holds fewer bytes than samples; even so, a header that promises far more
  // than any codec packs into the file's bytes is not believed.
  void CheckFrameCount() const {
    std::error_code failed;
    const uintmax_t bytes = std::filesystem::file_size(path_, failed);
    if (failed || double(info_.frames) * info_.channels > 64.0 * double(bytes)) {
      throw CliError(path_ + ": the file is truncated: its header promises " +
                     std::to_string(info_.frames) + " frames, more than the file can hold");
    }
  }

  // To frame `first`: by seeking where libsndfile can, else (GSM 6.10, for one) by decoding from
  // the start or from where reading stands.
  void moveTo(sf_count_t first) {
    if (first == position_) return;
    if (info_.seekable) {
      if (sf_seek(file_->get(), first, SEEK_SET) != first) {
        position_ = -1;
        throw CliError(path_ + ": cannot seek to frame " + std::to_string(first) + ": " +
                       sf_strerror(file_->get()));
      }
      position_ = first;
      return;
    }
    if (first < position_ || position_ < 0) {
      file_.reset();
      SF_INFO again{};
      file_ = std::make_unique<SoundFile>(path_, again);
      position_ = 0;
    }
    while (position_ < first) readFrames(first - position_);
  }

  // Up to kChunkFrames of the next `most` frames into frames_; answers how many.
  sf_count_t readFrames(sf_count_t most) {
    const sf_count_t want = std::min(kChunkFrames, most);
    frames_.resize(size_t(want) * size_t(info_.channels));
    const sf_count_t got = sf_readf_float(file_->get(), frames_.data(), want);
    if (got != want) {
      const sf_count_t held = position_ + std::max<sf_count_t>(got, 0);
      position_ = -1;
      throw CliError(path_ + ": the file is truncated: its header promises " +
                     std::to_string(info_.frames) + " frames, but it holds " +
                     std::to_string(held));
    }
    position_ += got;
    return got;
  }

  std::string path_;
  SF_INFO info_{};
  std::unique_ptr<SoundFile> file_;
  RecordingLayout layout_;
  std::vector<std::string> notes_;
  std::vector<float> frames_;
  sf_count_t position_ = 0;
};

}  // namespace

std::unique_ptr<RecordingSource> OpenWav(const std::string& path) {
  return std::make_unique<WavSource>(path);
}

Recording ReadWav(const std::string& path) {
  return ReadWhole(*OpenWav(path), path);
}

}  // namespace modhost
