// WAV through libsndfile: a file libsndfile wrote is read, modhost's float WAV reads back bit
// for bit through libsndfile, and what WAV cannot hold or a damaged file is refused.
#include <sndfile.h>

#include <fstream>

#include "cli_fixture.h"
#include "io/formats.h"
#include "io/wav_format.h"

namespace {

using modhost::Recording;

class WavFormat : public CliTest {};

TEST_F(WavFormat, ReadsWhatLibsndfileWrote) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(Path("in.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  // Interleaved: three frames of two channels, so the first channel is 0, -16384, 8192.
  const short frames[] = {0, 16384, -16384, 32767, 8192, -32768};
  ASSERT_EQ(sf_writef_short(file, frames, 3), 3);
  // Closing completes the file, so it has to come before the read.
  sf_close(file);

  const Recording r = modhost::ReadWav(Path("in.wav"));
  ASSERT_EQ(r.channels.size(), 2u);
  EXPECT_EQ(r.channels[1].label, "channel 2");
  EXPECT_EQ(r.channels[0].rate, 8000);
  ASSERT_EQ(r.stretches.size(), 1u);
  // Each 16-bit value is divided by 32768: 8192 gives 0.25 and -32768 exactly -1, while 32767
  // stays just below 1.
  EXPECT_EQ(r.stretches[0].samples[0], (std::vector<float>{0, -0.5f, 0.25f}));
  EXPECT_EQ(r.stretches[0].samples[1], (std::vector<float>{0.5f, 32767 / 32768.0f, -1}));
}

TEST_F(WavFormat, FloatWavReadsBackBitForBitThroughLibsndfile) {
  Recording r;
  r.channels = {{"a", "", 1000}, {"b", "", 1000}};
  // Samples beyond ±1 and one as small as 1e-20 would be lost to clipping or rounding in a 16-bit
  // file. They are listed by channel here and come back by frame below.
  r.stretches.push_back({0, {{0.1f, -3.5f, 1e-20f}, {7.25f, 123456.789f, -0.0f}}});
  modhost::WriteRecording(r, modhost::OutputFormat::Wav, Path("out.wav"));
  SF_INFO info{};
  SNDFILE* file = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.samplerate, 1000);
  float frames[6];
  ASSERT_EQ(sf_readf_float(file, frames, 3), 3);
  sf_close(file);
  EXPECT_EQ(std::vector<float>(frames, frames + 6),
            (std::vector<float>{0.1f, 7.25f, -3.5f, 123456.789f, 1e-20f, -0.0f}));
}

TEST_F(WavFormat, WhatWavCannotHoldAndDamagedFilesAreRefused) {
  Recording r;
  r.channels = {{"a", "", 1000}};
  r.stretches = {{0, {{1, 2}}}, {5, {{3}}}};
  EXPECT_THROW(modhost::WriteRecording(r, modhost::OutputFormat::Wav, Path("two.wav")),
               modhost::CliError);
  // Leaves one stretch, so that the rate, which is no whole number, is the reason for the next
  // refusal.
  r.stretches.pop_back();
  r.channels[0].rate = 333.3;
  EXPECT_THROW(modhost::WriteRecording(r, modhost::OutputFormat::Wav, Path("rate.wav")),
               modhost::CliError);
  // A frame of 16384 floats is more bytes than the header's 16-bit frame size holds.
  Recording wide;
  // 16384 floats of 4 bytes are 65536 bytes, one more than 16 bits can hold.
  wide.channels.assign(16384, {"a", "", 1000});
  wide.stretches = {{0, std::vector<std::vector<float>>(16384, {1.0f})}};
  EXPECT_THROW(modhost::WriteRecording(wide, modhost::OutputFormat::Wav, Path("wide.wav")),
               modhost::CliError);

  WriteFile("text.wav", "this is no sound file at all, just some text");
  try {
    modhost::ReadWav(Path("text.wav"));
    ADD_FAILURE() << "accepted text";
  } catch (const modhost::CliError& error) {
    // rfind from position 0 tests that the message begins with the path and the reason; what
    // follows is free.
    EXPECT_EQ(std::string(error.what()).rfind(Path("text.wav") + ": cannot read as WAV", 0), 0u)
        << error.what();
  }
  // A whole rate again, so this recording can be written.
  r.channels[0].rate = 1000;
  r.stretches[0].samples[0].assign(4000, 0.5f);
  modhost::WriteRecording(r, modhost::OutputFormat::Wav, Path("whole.wav"));
  std::ifstream in(Path("whole.wav"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // 4000 floats take 16000 bytes, so half the file ends well inside the samples: the header is
  // intact but announces more than is there.
  WriteFile("cut.wav", bytes.substr(0, bytes.size() / 2));
  try {
    modhost::ReadWav(Path("cut.wav"));
    ADD_FAILURE() << "accepted a truncated file";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("truncated"), std::string::npos) << error.what();
  }
}

}  // namespace
