// The reference host with the real module loaded from the build tree, and the calls the Noise
// tests make through Main2. The host's contract checks are asserted empty after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abi/selectors.h"
#include "hostkit/host.h"
#include "noise/noise_settings.h"

// The sample interval of the test documents, and what an output block holds before a request.
constexpr double kInterval = 0.001;
constexpr float kFill = -12345.0f;

struct NoiseChannelSettings {
  int16_t source;
  int32_t n;  // window length in samples at the document's sample interval
  bool blockMode;
  bool power = false;
  bool useComputed = false;
};

class NoiseHostTest : public ::testing::Test {
 protected:
  NoiseHostTest();
  void TearDown() override;

  hostkit::Host& host() { return host_; }
  hostkit::Document& doc() { return host_.document(); }
  Handle SettingsOf(int16_t channel) { return doc().shown(channel)->settings; }
  NoiseSettings& RecordOf(int16_t channel) {
    return *reinterpret_cast<NoiseSettings*>(*SettingsOf(channel));
  }

  // Makes the channel show Noise with these settings, through setting messages.
  void ShowNoise(int16_t channel, const NoiseChannelSettings& s);
  // Sends the settings again to a channel that shows Noise.
  void Apply(int16_t channel, const NoiseChannelSettings& s);

  // Selector 8 for positions start..end - 1 of a block, into an output block that holds `fill`
  // everywhere before the call; answers the whole output block. The computed data of the
  // function channels it reads must have been made before (Computed).
  std::vector<float> Request(int16_t channel, int16_t block, int32_t start, int32_t end,
                             bool alignTrailing, float fill = kFill);
  // What the host shows for a channel in every block of a stretch, joined: its raw data, or a
  // function's output, which the host then keeps for the computations that read it.
  std::vector<float> Computed(int16_t channel, const std::vector<int16_t>& blocks);

 private:
  hostkit::Host host_;
};

// Agreement within a tolerance that is relative to the larger of the value and `scale`; a value
// that is not finite agrees only with the same kind (not a number, or the same infinity).
::testing::AssertionResult Close(double expected, float actual, double scale,
                                 double relative = 1e-5);
