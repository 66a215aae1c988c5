/*
 * Forwards document requests to the host services, putting the shared document reference in front
 * of the caller's arguments. Each wrapper gets that reference through DocGetReference, so no
 * separate set-up call is needed before the first use. SetBlockPosition and DocPositionOf add a
 * way to name a sample by block and offset without building the record by hand.
 */
#include "framework/document.h"

#include "framework/host_services.h"

DocumentRef gDocument = nullptr;

// A null answer is not remembered: the next call asks the host again. Once a reference is held,
// later calls make no request, so a change of document would not be noticed here.
DocumentRef DocGetReference() {
  if (gDocument == nullptr) gDocument = HostGetDocument(1);
  return gDocument;
}

int32_t DocBlockToPosition(const BlockPosition* place) {
  return HostBlockToPosition(DocGetReference(), place);
}
void DocPositionToBlock(int32_t position, BlockPosition* place) {
  HostPositionToBlock(DocGetReference(), position, place);
}
Handle DocGetRawData(int16_t channel, int16_t block) {
  return HostGetRawData(DocGetReference(), channel, block);
}
// Names the data by channel and block, not by the handle that DocGetRawData returned, so a caller
// must keep those two numbers until the release.
void DocReleaseRawData(int16_t channel, int16_t block) {
  HostReleaseRawData(DocGetReference(), channel, block);
}
bool DocHasComputedData(int16_t channel, int16_t block) {
  return HostHasComputedData(DocGetReference(), channel, block);
}
Handle DocGetComputedData(int16_t channel, int16_t block) {
  return HostGetComputedData(DocGetReference(), channel, block);
}
// Raw and computed data have separate releases; use the one that matches the call that fetched the
// handle.
void DocReleaseComputedData(int16_t channel, int16_t block) {
  HostReleaseComputedData(DocGetReference(), channel, block);
}
int16_t DocBlockLength(int16_t block) {
  return HostBlockLength(DocGetReference(), block);
}
int16_t DocBlockStatus(int16_t block) {
  return HostBlockStatus(DocGetReference(), block);
}
void DocGetBlockInfo(int16_t block, BlockInfo* info) {
  HostGetBlockInfo(DocGetReference(), block, info);
}
void DocGetComputedChannelInfo(int16_t channel, int16_t block, ChannelInfo* info) {
  HostGetComputedChannelInfo(DocGetReference(), channel, block, info);
}
void DocGetComputedUnits(int16_t channel, int16_t block, UnitsInfo* units) {
  HostGetComputedUnits(DocGetReference(), channel, block, units);
}
void DocGetComputedScaling(int16_t channel, int16_t block, ScalingInfo* scaling) {
  HostGetComputedScaling(DocGetReference(), channel, block, scaling);
}
int16_t DocBlockCount() {
  return HostBlockCount(DocGetReference());
}
void DocGetRange(int32_t position, int32_t* first, int32_t* last) {
  HostGetRange(DocGetReference(), position, first, last);
}
bool DocHasRawData(int16_t channel, int16_t block) {
  return HostHasRawData(DocGetReference(), channel, block);
}
void DocGetRawChannelInfo(int16_t channel, int16_t block, ChannelInfo* info) {
  HostGetRawChannelInfo(DocGetReference(), channel, block, info);
}
void DocGetRawUnits(int16_t channel, int16_t block, UnitsInfo* units) {
  HostGetRawUnits(DocGetReference(), channel, block, units);
}
void DocGetRawScaling(int16_t channel, int16_t block, ScalingInfo* scaling) {
  HostGetRawScaling(DocGetReference(), channel, block, scaling);
}

void SetBlockPosition(int16_t block, int16_t offset, BlockPosition* place) {
  place->block = block;
  place->offset = offset;
}

// Block 3 with offset 10, for example, is packed into a local BlockPosition and converted by the
// host. No range check is made on either number.
int32_t DocPositionOf(int16_t block, int16_t offset) {
  BlockPosition place;
  SetBlockPosition(block, offset, &place);
  return DocBlockToPosition(&place);
}
