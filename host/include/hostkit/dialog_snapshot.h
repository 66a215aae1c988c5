// A dialog as it was at one moment: its window, its items, and what drawing it gave on a
// recording canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/dialogs.h"
#include "toolbox/recording_canvas.h"

namespace hostkit {

struct ItemSnapshot {
  DialogItemKind kind = DialogItemKind::kUser;
  Rect rect{};
  std::string text;  // as shown (static texts with their parameters in place), UTF-8
  int16_t value = 0;
  bool enabled = false;
  bool shown = false;
  std::vector<std::string> entries;  // a popup's menu entries, UTF-8
  std::vector<bool> checked;         // and their check marks
};

struct DialogSnapshot {
  int16_t dialogID = 0;
  std::string moment;  // "as shown", "after line 3: click 15"
  std::string title;   // UTF-8
  bool active = false;
  int16_t focus = 0;  // the edit text with the keyboard focus, 0 for none
  std::vector<ItemSnapshot> items;
  // DrawDialog onto a RecordingCanvas; texts in MacRoman.
  std::vector<CanvasOperation> drawing;

  // Item number, from 1; throws std::out_of_range beyond the last.
  const ItemSnapshot& item(int16_t number) const { return items.at(size_t(number) - 1); }
  // The texts drawn inside item number's rectangle, in the order drawn (MacRoman).
  std::vector<TextOperation> textsIn(int16_t number) const;
};

// Takes the snapshot, drawing the dialog on a recording canvas that the port's own canvas
// replaces for the time of the drawing.
DialogSnapshot TakeSnapshot(DialogRef dialog, int16_t dialogID, const std::string& moment);

}  // namespace hostkit
