// The module's access to the host's document: the reference is fetched once and passed first
// to every document service, so that callers name only channels, blocks and positions.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/types.h"

// Null until the first document access that gets a non-null answer; then kept for good.
extern DocumentRef gDocument;

DocumentRef DocGetReference();

int32_t DocBlockToPosition(const BlockPosition* place);
void DocPositionToBlock(int32_t position, BlockPosition* place);
Handle DocGetRawData(int16_t channel, int16_t block);
void DocReleaseRawData(int16_t channel, int16_t block);
bool DocHasComputedData(int16_t channel, int16_t block);
Handle DocGetComputedData(int16_t channel, int16_t block);
void DocReleaseComputedData(int16_t channel, int16_t block);
int16_t DocBlockLength(int16_t block);
int16_t DocBlockStatus(int16_t block);
void DocGetBlockInfo(int16_t block, BlockInfo* info);
void DocGetComputedChannelInfo(int16_t channel, int16_t block, ChannelInfo* info);
void DocGetComputedUnits(int16_t channel, int16_t block, UnitsInfo* units);
void DocGetComputedScaling(int16_t channel, int16_t block, ScalingInfo* scaling);
int16_t DocBlockCount();
void DocGetRange(int32_t position, int32_t* first, int32_t* last);
bool DocHasRawData(int16_t channel, int16_t block);
void DocGetRawChannelInfo(int16_t channel, int16_t block, ChannelInfo* info);
void DocGetRawUnits(int16_t channel, int16_t block, UnitsInfo* units);
void DocGetRawScaling(int16_t channel, int16_t block, ScalingInfo* scaling);

void SetBlockPosition(int16_t block, int16_t offset, BlockPosition* place);
// The document position of a block's sample.
int32_t DocPositionOf(int16_t block, int16_t offset);
