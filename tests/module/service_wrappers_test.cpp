// The module's service wrappers: each reaches its own index of the latest table, and passes
// and narrows small integers at their documented widths.
#include <gtest/gtest.h>

#include <functional>

#include "fake_services.h"
#include "framework/host_services.h"
#include "framework/host_table.h"

namespace {

// Each row pairs a service index with a call to the wrapper that should reach it, and the first
// test runs every row against a recording fake host. The later tests choose values too wide for
// their documented types and check what arrives at the host or comes back from it. All of them set
// gHostTable first, because the wrappers find their services through it.
struct WrapperCase {
  int index;
  std::function<void()> call;
};

// Builds one row for each service, with small arguments that only need to be valid enough for the
// fake to record. A new service needs a row here, or the size check in the first test fails.
std::vector<WrapperCase> EveryWrapper() {
  // Captured by value where a row needs it, because the rows run after this function has returned.
  Str255 text{};
  // The output targets are static so that their addresses stay valid when the rows run later; the
  // lambdas can name them without capturing them.
  static Str255 out;
  static BlockPosition place;
  static BlockInfo block;
  static ChannelInfo info;
  static UnitsInfo units;
  static ScalingInfo scaling;
  static int32_t first, last;
  static int16_t hit;
  // Null references are enough here, since the rows are checked only for the index they reach and
  // not for their arguments.
  const DialogRef d = nullptr;
  const DocumentRef doc = nullptr;
  return {
      {kHostApplySettingShort, [] { HostApplySettingShort(8193, 2, 3); }},
      {kHostApplySettingBool, [] { HostApplySettingBool(8194, 2, 1); }},
      {kHostApplySettingDouble, [] { HostApplySettingDouble(8196, 2, 1.5); }},
      {kHostLoadDialog, [] { HostLoadDialog(3802); }},
      {kHostModalDialog, [] { HostModalDialog(nullptr, &hit); }},
      {kHostReportError, [text] { HostReportError(text); }},
      {kHostStringToNumber, [text] { HostStringToNumber(text); }},
      {kHostNumberToString, [] { HostNumberToString(1.0, 3, 1); }},
      {kHostInsertParam, [text] { HostInsertParam(out, text); }},
      {kHostUserAborted, [] { HostUserAborted(); }},
      {kHostQueryFlag, [] { HostQueryFlag(56); }},
      {kHostGetItemRect, [d] { HostGetItemRect(d, 8); }},
      {kHostSetItemText, [d, text] { HostSetItemText(d, 8, text); }},
      {kHostGetItemText, [d] { HostGetItemText(d, 4); }},
      {kHostEnableItem, [d] { HostEnableItem(d, 15, 1); }},
      {kHostSetItemOn, [d] { HostSetItemOn(d, 14, 1); }},
      {kHostSetItemValue, [d] { HostSetItemValue(d, 8, 3); }},
      {kHostGetItemValue, [d] { HostGetItemValue(d, 8); }},
      {kHostShowItem, [d] { HostShowItem(d, 6, 0); }},
      {kHostSetItemDrawProc, [d] { HostSetItemDrawProc(d, 18, nullptr); }},
      {kHostShowDialog, [d] { HostShowDialog(d); }},
      {kHostHideDialog, [d] { HostHideDialog(d); }},
      {kHostShowBusyCursor, [] { HostShowBusyCursor(4); }},
      {kHostSpinBusyCursor, [] { HostSpinBusyCursor(15); }},
      {kHostBeginBusy, [] { HostBeginBusy(); }},
      {kHostEndBusy, [] { HostEndBusy(); }},
      {kHostGetValue, [] { HostGetValue(1539); }},
      {kHostAskUser, [text] { HostAskUser(text); }},
      {kHostGetIndString, [] { HostGetIndString(nullptr, 1, out); }},
      {kHostGetItemMenu, [d] { HostGetItemMenu(d, 8); }},
      {kHostSetPopupValue, [d] { HostSetPopupValue(d, 6, 2); }},
      {kHostGetItemNumber, [d] { HostGetItemNumber(d, 4, 0.00001, 3600.0); }},
      {kHostRegisterDialog, [text] { HostRegisterDialog(nullptr, text, 0, 3802, 0, 8); }},
      {kHostNewHandle, [] { HostNewHandle(88); }},
      {kHostLockHandle, [] { HostLockHandle(nullptr); }},
      {kHostUnlockHandle, [] { HostUnlockHandle(nullptr); }},
      {kHostAdoptHandle, [] { HostAdoptHandle(nullptr); }},
      {kHostDisposeHandle, [] { HostDisposeHandle(nullptr); }},
      {kHostDrawText, [text] { HostDrawText(text, nullptr, 1); }},
      {kHostPrefixChar, [] { HostPrefixChar(3); }},
      {kHostBlockToPosition, [doc] { HostBlockToPosition(doc, &place); }},
      {kHostPositionToBlock, [doc] { HostPositionToBlock(doc, 5, &place); }},
      {kHostGetRawData, [doc] { HostGetRawData(doc, 1, 2); }},
      {kHostReleaseRawData, [doc] { HostReleaseRawData(doc, 1, 2); }},
      {kHostHasComputedData, [doc] { HostHasComputedData(doc, 1, 2); }},
      {kHostGetComputedData, [doc] { HostGetComputedData(doc, 1, 2); }},
      {kHostReleaseComputedData, [doc] { HostReleaseComputedData(doc, 1, 2); }},
      {kHostBlockLength, [doc] { HostBlockLength(doc, 2); }},
      {kHostBlockStatus, [doc] { HostBlockStatus(doc, -1); }},
      {kHostGetBlockInfo, [doc] { HostGetBlockInfo(doc, 2, &block); }},
      {kHostGetComputedChannelInfo, [doc] { HostGetComputedChannelInfo(doc, 1, 2, &info); }},
      {kHostGetComputedUnits, [doc] { HostGetComputedUnits(doc, 1, 2, &units); }},
      {kHostGetComputedScaling, [doc] { HostGetComputedScaling(doc, 1, 2, &scaling); }},
      {kHostBlockCount, [doc] { HostBlockCount(doc); }},
      {kHostGetRange, [doc] { HostGetRange(doc, 5, &first, &last); }},
      {kHostHasRawData, [doc] { HostHasRawData(doc, 1, 2); }},
      {kHostGetRawChannelInfo, [doc] { HostGetRawChannelInfo(doc, 1, 2, &info); }},
      {kHostGetRawUnits, [doc] { HostGetRawUnits(doc, 1, 2, &units); }},
      {kHostGetRawScaling, [doc] { HostGetRawScaling(doc, 1, 2, &scaling); }},
      {kHostGetChannelTitle, [] { HostGetChannelTitle(1, out); }},
      {kHostFillChannelPopup, [d] { HostFillChannelPopup(d, 6, 1, 0, 0); }},
      {kHostGetChannelName, [] { HostGetChannelName(1, out); }},
      {kHostBeginExtensionResources, [] { HostBeginExtensionResources(7); }},
      {kHostEndExtensionResources, [] { HostEndExtensionResources(7); }},
      {kHostSettingCode, [] { HostSettingCode(8193, 7); }},
      {kHostGetExtensionName, [] { HostGetExtensionName(7, out); }},
      {kHostGetDocument, [] { HostGetDocument(1); }},
  };
}

TEST(ServiceWrappers, EveryWrapperCallsItsOwnIndexOfTheLatestTable) {
  const std::vector<WrapperCase> cases = EveryWrapper();
  // Stops at once if the table and the service list differ in length, before a row can pass for an
  // incomplete table.
  ASSERT_EQ(int(cases.size()), kServiceCount);
  fake::FakeServices host;
  gHostTable = host.table();
  for (const WrapperCase& c : cases) {
    // Dropping the earlier calls leaves exactly one index to compare, so a wrapper that calls a
    // second service fails as well.
    host.Clear();
    c.call();
    ASSERT_EQ(host.indices(), std::vector<int>{c.index}) << ServiceName(c.index);
  }
}

TEST(ServiceWrappers, SixteenBitArgumentsPassOnlyTheirSignExtendedLowBits) {
  fake::FakeServices host;
  gHostTable = host.table();
  // 6 + 65536 is 0x10006, whose low 16 bits are 6; the extra high bit must not reach the host.
  HostGetItemRect(nullptr, 6 + 65536);
  // The low halves are 0xFFFF and 0x8000, which sign-extend to -1 and -32768.
  HostSetItemValue(nullptr, 0x1FFFF, 0x18000);
  HostShowItem(nullptr, 1, 0x101);
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].words[1], 6);
  EXPECT_EQ(host.calls()[1].words[1], -1);
  EXPECT_EQ(host.calls()[1].words[2], -32768);
  EXPECT_EQ(host.calls()[2].words[2], 1) << "a byte argument keeps its low 8 bits";
}

TEST(ServiceWrappers, SettingCodesWithTheTopBitSetArriveAbove32767) {
  fake::FakeServices host;
  gHostTable = host.table();
  HostApplySettingShort(0x8001, 3, 1);
  HostApplySettingBool(0x8002, 3, 1);
  // Setting codes are widened without sign: 0x18003 loses its high bit and arrives as 0x8003, or
  // 32771. Sign extension would have made it negative, as it does for the item numbers above.
  HostApplySettingDouble(0x18003, 3, 2.5);
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].words[0], 0x8001);
  EXPECT_EQ(host.calls()[1].words[0], 0x8002);
  EXPECT_EQ(host.calls()[2].words[0], 0x8003);
  // The fake keeps floating-point arguments apart from the integer words, so the setting's value
  // is looked up in doubles.
  EXPECT_EQ(host.calls()[2].doubles, std::vector<double>{2.5});
}

TEST(ServiceWrappers, ResultsAreNarrowedToTheirWidths) {
  fake::FakeServices host;
  gHostTable = host.table();
  // Each answer carries bits beyond the width of its result, so a wrapper that passed the full
  // word through would return something different.
  host.Answer(kHostUserAborted, 0x100);
  host.Answer(kHostQueryFlag, 0x101);
  host.Answer(kHostGetItemValue, 0x10001);
  host.Answer(kHostBlockLength, 0xFFFF);
  host.Answer(kHostPrefixChar, 0x16B);
  // 0x100 is nonzero as a whole but its low byte is 0, so it reads as false; 0x101 has low byte 1
  // and reads as true.
  EXPECT_FALSE(HostUserAborted()) << "only the low byte of a boolean counts";
  EXPECT_TRUE(HostQueryFlag(56));
  // 0x10001 keeps only its low 16 bits, giving 1, while 0xFFFF is read as a signed 16-bit value
  // and gives -1.
  EXPECT_EQ(HostGetItemValue(nullptr, 8), 1);
  EXPECT_EQ(HostBlockLength(nullptr, 1), -1);
  // 0x16B is cut to its low byte 0x6B, the character 'k'.
  EXPECT_EQ(HostPrefixChar(3), 'k');
}

}  // namespace
