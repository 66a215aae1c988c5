// The WAV source against libsndfile's own sequential reading: ranges read by seeking give the
// same floats, in PCM and in compressed WAV (judged by libsndfile's frame count, not by the
// bytes a sample would take uncompressed); a file of another format named .wav is refused by
// its format's name.
#include <sndfile.h>

#include <cmath>

#include "cli_fixture.h"
#include "io/formats.h"
#include "io/wav_source.h"

namespace {

// Takes its expected floats from libsndfile, because compressed WAV does not give back the samples
// that went in. Write creates a file, reads it back in one pass and splits the frames by channel;
// the range test compares slices of that with what the source from OpenWav reads. The other two
// tests call Write just to have a file on disk, and check the text of a refusal and of a note.
class WavSource : public CliTest {
 protected:
  // A sound file at 8 kHz, written by libsndfile; answers what libsndfile reads back from it in
  // one sequential pass, channel by channel.
  std::vector<std::vector<float>> Write(const std::string& name, int format, sf_count_t frames,
                                        int channels = 2) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // An ASSERT cannot stand in a function that returns a value, so a failed open is reported
    // above and left by hand.
    if (file == nullptr) return {};
    std::vector<float> interleaved(size_t(frames) * size_t(channels));
    // A repeatable signal whose pitch keeps changing, so that a range read from the wrong place
    // does not match by chance; 0.8 keeps it clear of clipping.
    for (size_t i = 0; i < interleaved.size(); ++i)
      interleaved[i] = 0.8f * float(std::sin(0.001 * double(i * i % 100000)));
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
    SF_INFO back{};
    file = sf_open(Path(name).c_str(), SFM_READ, &back);
    // Sized by the frames found, not those written: a block codec can pad its last block.
    std::vector<float> read(size_t(back.frames) * size_t(channels));
    EXPECT_EQ(sf_readf_float(file, read.data(), back.frames), back.frames);
    sf_close(file);
    std::vector<std::vector<float>> samples(static_cast<size_t>(channels));
    // With two channels, read[5] becomes the third sample of channel 1.
    for (size_t i = 0; i < read.size(); ++i) samples[i % size_t(channels)].push_back(read[i]);
    return samples;
  }
};

TEST_F(WavSource, RangesReadBySeekingGiveWhatLibsndfileReadsInOnePass) {
  // GSM 6.10 is written with one channel, as libsndfile takes no more for it.
  const struct {
    const char* name;
    int format;
    int channels;
  } cases[] = {{"pcm.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
               {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
               {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1},
               {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2}};
  for (const auto& c : cases) {
    const auto expected = Write(c.name, c.format, 40000, c.channels);
    const modhost::Recording whole = modhost::ReadRecording(Path(c.name), {});
    // Comparing the last channel in full shows that the ordinary reader agrees with the reference
    // before single ranges are tried.
    ASSERT_EQ(whole.stretches[0].samples.back(), expected.back()) << c.name;
    const auto source = modhost::OpenWav(Path(c.name));
    // The ranges jump back and forth, from frame 30000 to 0, to 17001 and to 1, so one open source
    // has to seek both ways. The mono case runs only the two on channel 0.
    const struct {
      size_t channel;
      int64_t first, count;
    } ranges[] = {{1, 30000, 5000}, {0, 0, 40000}, {0, 17001, 3}, {1, 1, 20000}};
    for (const auto& range : ranges) {
      if (range.channel >= size_t(c.channels)) continue;
      std::vector<float> got(size_t(range.count));
      source->read(0, range.channel, range.first, got);
      const auto& all = expected[range.channel];
      EXPECT_EQ(got, std::vector<float>(all.begin() + range.first,
                                        all.begin() + range.first + range.count))
          << c.name << " from " << range.first;
    }
  }
}

TEST_F(WavSource, AnotherFormatNamedWavIsRefusedByName) {
  const struct {
    const char* name;
    int format;
    const char* said;
  } cases[] = {{"aiff.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "the file is AIFF"},
               {"flac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "the file is FLAC"}};
  for (const auto& c : cases) {
    // Write has libsndfile read the file back as well, so the refusal is about the format and not
    // about a damaged file.
    Write(c.name, c.format, 100);
    try {
      modhost::OpenWav(Path(c.name));
      ADD_FAILURE() << c.name << " accepted";
    } catch (const modhost::CliError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

TEST_F(WavSource, ARateGivenForAFileThatCarriesOneIsSaidToBeIgnored) {
  Write("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 10);
  // The given 500 differs from the file's 8000, so the layout below shows which of the two won.
  const auto source = modhost::OpenRecording(Path("in.wav"), {500});
  ASSERT_EQ(source->notes().size(), 1u);
  EXPECT_EQ(source->notes()[0], "--rate is ignored: WAV files carry their own sample rates");
  EXPECT_EQ(source->layout().channels[0].rate, 8000);
}

}  // namespace
