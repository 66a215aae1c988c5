#include "io/wav_format.h"

#include <endian.h>
#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli_error.h"

namespace modhost {

namespace {

// An open sound file, closed however reading ends.
class SoundFile {
 public:
  SoundFile(const std::string& path, int mode, SF_INFO& info)
      : file_(sf_open(path.c_str(), mode, &info)) {
    if (file_ == nullptr)
      throw CliError(path + ": " + (mode == SFM_READ ? "cannot read as WAV: " : "cannot create: ") +
                     sf_strerror(nullptr));
  }
  ~SoundFile() {
    if (file_ != nullptr) sf_close(file_);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  SNDFILE* get() const { return file_; }

 private:
  SNDFILE* file_;
};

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

}  // namespace

Recording ReadWav(const std::string& path) {
  SF_INFO info{};
  SoundFile file(path, SFM_READ, info);
  CheckDataChunk(path);
  if (info.channels < 1 || info.samplerate < 1)
    throw CliError(path + ": the WAV header names no channels or no rate");
  // A header that claims more samples than the file could hold is not trusted with memory:
  // even compressed WAV holds a sample in a quarter of a byte or more.
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error || double(info.frames) * info.channels > 4.0 * double(bytes)) {
    throw CliError(path + ": the file is truncated: its header promises " +
                   std::to_string(info.frames) + " frames, more than the file can hold");
  }
  std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
  const sf_count_t got = sf_readf_float(file.get(), frames.data(), info.frames);
  if (got != info.frames) {
    throw CliError(path + ": the file is truncated: its header promises " +
                   std::to_string(info.frames) + " frames, but it holds " + std::to_string(got));
  }
  Recording recording;
  RecordingStretch stretch;
  for (int c = 0; c < info.channels; ++c) {
    recording.channels.push_back({"channel " + std::to_string(c + 1), "", double(info.samplerate)});
    std::vector<float> samples(size_t(info.frames));
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = frames[i * size_t(info.channels) + size_t(c)];
    stretch.samples.push_back(std::move(samples));
  }
  if (info.frames == 0) throw CliError(path + ": the file holds no samples");
  recording.stretches.push_back(std::move(stretch));
  return recording;
}

}  // namespace modhost
