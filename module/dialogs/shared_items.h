// The item numbers that the dialogs of both functions share, for the code that serves either.
// A number that differs between the two dialogs stops the build.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "dialog_items.h"

namespace shared_items {

consteval int16_t Shared(int16_t noise, int16_t rms) {
  if (noise != rms) throw std::logic_error("the two dialogs number this item differently");
  return noise;
}

// The settings dialogs. The output-kind buttons are the Noise dialog's alone.
namespace settings {
namespace noise = dialog_items::noise_settings;
namespace rms = dialog_items::rms_settings;
constexpr int16_t kOK = Shared(noise::kOK, rms::kOK);
constexpr int16_t kCancel = Shared(noise::kCancel, rms::kCancel);
constexpr int16_t kSourcePopup = Shared(noise::kSourcePopup, rms::kSourcePopup);
constexpr int16_t kWindowPopup = Shared(noise::kWindowPopup, rms::kWindowPopup);
constexpr int16_t kMovingButton = Shared(noise::kMovingButton, rms::kMovingButton);
constexpr int16_t kBlockButton = Shared(noise::kBlockButton, rms::kBlockButton);
constexpr int16_t kRawButton = Shared(noise::kRawButton, rms::kRawButton);
constexpr int16_t kComputedButton = Shared(noise::kComputedButton, rms::kComputedButton);
constexpr int16_t kDeviationButton = noise::kDeviationButton;
constexpr int16_t kPowerButton = noise::kPowerButton;
}  // namespace settings

// The custom window-length dialogs.
namespace window_length {
namespace noise = dialog_items::noise_window_length;
namespace rms = dialog_items::rms_window_length;
constexpr int16_t kOK = Shared(noise::kOK, rms::kOK);
constexpr int16_t kCancel = Shared(noise::kCancel, rms::kCancel);
constexpr int16_t kLengthField = Shared(noise::kLengthField, rms::kLengthField);
constexpr int16_t kLengthRate = Shared(noise::kLengthRate, rms::kLengthRate);
constexpr int16_t kNote = Shared(noise::kNote, rms::kNote);
constexpr int16_t kNoteBox = Shared(noise::kNoteBox, rms::kNoteBox);
}  // namespace window_length

}  // namespace shared_items
