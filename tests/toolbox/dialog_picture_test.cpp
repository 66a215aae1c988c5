/*
 * Builds a dialog from resources in a temporary file, writes it as a PNG at twice its size, and
 * checks the picture's dimensions and that the port has its own canvas back. The same dialog then
 * serves two failures: a path that can't be written, and a dialog already disposed of.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_resource_file.h"
#include "toolbox/cairo_canvas.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/dialogs.h"
#include "toolbox/quickdraw.h"
#include "toolbox/recording_canvas.h"
#include "toolbox/text.h"
#include "toolbox/textedit.h"
#include "toolbox/windows.h"

namespace {

namespace fs = std::filesystem;

// Each char passes through uint8_t first: where char is signed, a byte of 0x80 or more would
// otherwise set all the higher bits. Bytes 00 00 02 38 give 568.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// Font and size are state of the current port, so both go back to 0 for whatever is drawn after
// this item.
void DrawNote(DialogRef dialog, int16_t item) {
  Rect box;
  GetDialogItemRect(dialog, item, &box);
  TextFont(1);
  TextSize(9);
  const std::string note = "A note drawn by a user item, in a small font, wrapped in its box.";
  TETextBox(note.data(), int32_t(note.size()), &box, teFlushDefault);
  TextFont(0);
  TextSize(0);
}

TEST(DialogPictureTest, DialogIsWrittenAsAPngOfItsWindowAndThePortKeepsItsCanvas) {
  const std::vector<ItemTemplate> items = {
      {ItemTemplateKind::kButton, {80, 180, 100, 250}, true, "OK", 0},
      {ItemTemplateKind::kButton, {80, 100, 100, 170}, true, "Cancel", 0},
      {ItemTemplateKind::kRadioButton, {10, 10, 28, 150}, true, "Moving", 0},
      {ItemTemplateKind::kCheckBox, {10, 160, 28, 250}, true, "Power", 0},
      {ItemTemplateKind::kEditText, {36, 13, 52, 80}, true, "1.5", 0},
      {ItemTemplateKind::kUser, {56, 10, 76, 250}, false, "", 0},
  };
  std::vector<Resource> resources(2);
  resources[0].type = kDialogType;
  resources[0].id = 600;
  resources[0].data = EncodeDialogTemplate(
      {{100, 100, 210, 360}, 5, true, false, 0, 600, "Picture \xB0", std::nullopt});
  resources[1].type = kItemListType;
  resources[1].id = 600;
  resources[1].data = EncodeItemList(items);
  TempResourceFile file(resources);
  DialogRef dialog = GetNewDialog(600);
  ASSERT_NE(dialog, nullptr);
  // Item numbers count from 1: 6 is the user item and 3 the radio button.
  SetDialogItemDrawProc(dialog, 6, DrawNote);
  SetDialogItemValue(dialog, 3, 1);
  CGrafPtr port = GetWindowPort(GetDialogWindow(dialog));
  auto own = std::make_shared<RecordingCanvas>();
  SetPortCanvas(port, own);

  const fs::path path = fs::temp_directory_path() / ("dialog_" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(WriteDialogPng(dialog, path.string(), &error, 2.0)) << error;
  std::ifstream stream(path, std::ios::binary);
  const std::string png{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  fs::remove(path);
  // Fatal, because BigEndian32 reads up to byte 23 without checking the length.
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  Rect frame;
  GetWindowStructureBounds(GetDialogWindow(dialog), &frame);
  // A PNG holds its width at byte 16 and its height at byte 20, after the signature and the first
  // chunk's length and type. The 24 is added before scaling: a frame 260 wide gives 2 * (260 + 24)
  // = 568.
  EXPECT_EQ(BigEndian32(png, 16), uint32_t(2 * (frame.right - frame.left + 24))) << "width";
  EXPECT_EQ(BigEndian32(png, 20), uint32_t(2 * (frame.bottom - frame.top + 24))) << "height";

  EXPECT_EQ(GetPortCanvas(port), own.get()) << "the port's own canvas is put back";
  EXPECT_EQ(own->OperationsOf<ClipOperation>().size(), own->operations().size())
      << "nothing but clips reached it";

  EXPECT_FALSE(WriteDialogPng(dialog, "/nonexistent-folder/picture.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/picture.png: cannot write the picture"),
            std::string::npos)
      << error;
  DisposeDialog(dialog);
  // The pointer keeps its old non-null value, so the call has to recognise a dialog that is gone,
  // not just a null one.
  EXPECT_FALSE(WriteDialogPng(dialog, path.string(), &error));
  EXPECT_EQ(error, "there is no such dialog to draw");
}

}  // namespace
