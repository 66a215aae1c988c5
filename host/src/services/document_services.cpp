// Document services: positions, blocks, data handles and the records of channels and blocks.
// A null document reference (HostGetDocument may answer null) gets no answer: results are 0
// or null and records are left as they were. Any other reference but the host's is a breach.
#include <cstring>

#include "services/service_call.h"
#include "services/services.h"
#include "toolbox/memory.h"

namespace hostkit::services {

namespace {

// Whether the service may go on with the document.
bool KnownDocument(const ServiceCall& call, DocumentRef doc) {
  // Null is refused without a breach, since the module may simply be passing on the null it was
  // given.
  if (doc == nullptr) return false;
  if (doc != call.host().documentRef()) {
    call.breach(BreachKind::UnknownDocument,
                "was given a document reference that the host never handed out.");
    return false;
  }
  return true;
}

// Fault injection: the fetch answers null, as when the data cannot be had.
bool FetchFails(const ServiceCall& call) {
  // Both data fetches count down this one knob. Set to 2, a raw fetch followed by a computed fetch
  // makes the computed one answer null. Calls refused for their document do not count, as the
  // callers check that first.
  return CountDown(call.host().knobs().failFetchAt);
}

// The services answer flags as 32-bit integers, so a bool becomes exactly 1 or 0.
int32_t Truth(bool value) {
  return value ? 1 : 0;
}

}  // namespace

DocumentRef HostGetDocument(int32_t which) {
  ServiceCall call(kHostGetDocument);
  if (!call) return nullptr;
  // Called for its range check alone; the result is dropped because the answer does not depend on
  // which document was asked for.
  call.narrow("which", which);
  return call.host().knobs().documentAvailable ? call.host().documentRef() : nullptr;
}

int32_t HostBlockToPosition(DocumentRef doc, const BlockPosition* place) {
  ServiceCall call(kHostBlockToPosition);
  // A missing place gives 0, the same answer as a refused document, whereas a block that is not
  // found gives -1.
  if (!call || !KnownDocument(call, doc) || place == nullptr) return 0;
  int32_t start = call.document().blockStart(place->block);
  // A block starting at 1000 with offset 20 gives 1020. The offset is added as it comes, without a
  // comparison with the block's length.
  return start < 0 ? -1 : start + place->offset;
}

void HostPositionToBlock(DocumentRef doc, int32_t position, BlockPosition* place) {
  ServiceCall call(kHostPositionToBlock);
  // A position that lies in no block still writes the record, as kNoBlock with offset 0, so the
  // module does not read a stale block.
  if (!call || !KnownDocument(call, doc) || place == nullptr) return;
  *place = call.document().positionToBlock(position).value_or(BlockPosition{kNoBlock, 0});
}

Handle HostGetRawData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostGetRawData);
  if (!call) return nullptr;
  // Narrowing comes before the document check here and in the services below, so an argument out
  // of range is reported even when the document is null or unknown.
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return nullptr;
  Handle data = FetchFails(call) ? nullptr : call.document().rawData(c, b);
  // The checks hear of the fetch even when it gave null, and they are told the same narrowed
  // channel and block that a later release will name.
  call.checks().gotData(DataKind::Raw, c, b, data);
  return data;
}

void HostReleaseRawData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostReleaseRawData);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return;
  // The module passes no handle back, so kind, channel and block identify what is released. The
  // decoded data goes along for the checks to use.
  call.checks().releasedData(DataKind::Raw, c, b, call.document().decodedRawData(c, b));
}

int32_t HostHasComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostHasComputedData);
  if (!call) return 0;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return 0;
  // A channel that shows no function has its own data as its computed data, so the raw answer
  // stands for both.
  if (!call.document().shown(c)) return Truth(call.document().hasRawData(c, b));
  const FunctionAnswers* answers = call.host().cachedAnswers(c, b);
  // A function channel is answered from the cache alone; nothing is computed here, and a block
  // without cached answers counts as having no data.
  return Truth(answers != nullptr && answers->hasData);
}

Handle HostGetComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostGetComputedData);
  if (!call) return nullptr;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return nullptr;
  // The injected failure comes first, so it hits either source. After that a function channel
  // takes the cached output and a plain channel its raw data.
  Handle data = FetchFails(call)           ? nullptr
                : call.document().shown(c) ? call.host().cachedOutput(c, b)
                                           : call.document().rawData(c, b);
  // The host is told of every null for a function channel, an injected one included. A plain
  // channel without data is not reported as a miss.
  if (data == nullptr && call.document().shown(c)) call.host().missedComputed(c, b);
  call.checks().gotData(DataKind::Computed, c, b, data);
  return data;
}

void HostReleaseComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostReleaseComputedData);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return;
  // Unlike the raw release, this one has no decoded data to hand over, so the checks get null with
  // the kind, channel and block.
  call.checks().releasedData(DataKind::Computed, c, b, nullptr);
}

int32_t HostBlockLength(DocumentRef doc, int32_t block) {
  ServiceCall call(kHostBlockLength);
  if (!call) return 0;
  int16_t b = call.narrow("block", block);
  // The block is narrowed first, then an unusable document turns the answer into 0.
  return KnownDocument(call, doc) ? call.document().blockLength(b) : 0;
}

int32_t HostBlockStatus(DocumentRef doc, int32_t block) {
  ServiceCall call(kHostBlockStatus);
  if (!call) return 0;
  int16_t b = call.narrow("block", block);
  return KnownDocument(call, doc) ? call.document().blockStatus(b) : 0;
}

void HostGetBlockInfo(DocumentRef doc, int32_t block, BlockInfo* info) {
  ServiceCall call(kHostGetBlockInfo);
  if (!call) return;
  int16_t b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || info == nullptr) return;
  // Written only when the document has a record for the block; otherwise the module's own contents
  // stay, so it should not take a return as proof of an answer.
  if (auto found = call.document().blockInfo(b)) *info = *found;
}

void HostGetComputedChannelInfo(DocumentRef doc, int32_t channel, int32_t block,
                                ChannelInfo* info) {
  ServiceCall call(kHostGetComputedChannelInfo);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || info == nullptr) return;
  // A plain channel copies its own record. For a function channel the record comes from the cached
  // answers, and without them the module's record is untouched.
  if (!call.document().shown(c)) {
    if (auto found = call.document().channelInfo(c, b)) *info = *found;
  } else if (const FunctionAnswers* answers = call.host().cachedAnswers(c, b)) {
    *info = answers->info;
  }
}

void HostGetComputedUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  ServiceCall call(kHostGetComputedUnits);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || units == nullptr) return;
  // The same choice as for the channel record: the document's units for a plain channel, the
  // function's cached units otherwise.
  if (!call.document().shown(c)) {
    if (auto found = call.document().units(c, b)) *units = *found;
  } else if (const FunctionAnswers* answers = call.host().cachedAnswers(c, b)) {
    *units = answers->units;
  }
}

// The scaling of a function channel: its own channel's record with the function's units in
// the first 46 bytes.
void HostGetComputedScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  ServiceCall call(kHostGetComputedScaling);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || scaling == nullptr) return;
  // Fetched before the choice because both paths need it: a plain channel copies it whole, and a
  // function channel takes from it what the units do not cover.
  std::optional<ScalingInfo> raw = call.document().scaling(c, b);
  if (!call.document().shown(c)) {
    if (raw) *scaling = *raw;
    return;
  }
  const FunctionAnswers* answers = call.host().cachedAnswers(c, b);
  // Both halves must be there before anything is written, so the module never gets the channel's
  // scaling without the function's units over it.
  if (!raw || answers == nullptr) return;
  *scaling = *raw;
  // Holds the layout the copy relies on: the units must end exactly where hostReserved begins. If
  // either record changed size, the copy would stop short or run into hostReserved, so the build
  // fails instead.
  static_assert(sizeof(UnitsInfo) == offsetof(ScalingInfo, hostReserved));
  // Must follow the whole-record copy, which would otherwise put the channel's own units back.
  std::memcpy(scaling, &answers->units, sizeof(UnitsInfo));
}

int32_t HostBlockCount(DocumentRef doc) {
  ServiceCall call(kHostBlockCount);
  if (!call || !KnownDocument(call, doc)) return 0;
  return call.document().blockCount();
}

void HostGetRange(DocumentRef doc, int32_t position, int32_t* first, int32_t* last) {
  ServiceCall call(kHostGetRange);
  // Both places are required; with one of them null, the other is not written either.
  if (!call || !KnownDocument(call, doc) || first == nullptr || last == nullptr) return;
  if (auto range = call.document().range(position)) {
    *first = range->first;
    *last = range->second;
  }
}

int32_t HostHasRawData(DocumentRef doc, int32_t channel, int32_t block) {
  ServiceCall call(kHostHasRawData);
  if (!call) return 0;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc)) return 0;
  // Looks at the channel's own data even when the channel shows a function, which is where it
  // differs from HostHasComputedData.
  return Truth(call.document().hasRawData(c, b));
}

void HostGetRawChannelInfo(DocumentRef doc, int32_t channel, int32_t block, ChannelInfo* info) {
  ServiceCall call(kHostGetRawChannelInfo);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || info == nullptr) return;
  // The document's own record, whatever function the channel shows. With none found, the module's
  // record keeps its contents.
  if (auto found = call.document().channelInfo(c, b)) *info = *found;
}

void HostGetRawUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  ServiceCall call(kHostGetRawUnits);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || units == nullptr) return;
  if (auto found = call.document().units(c, b)) *units = *found;
}

void HostGetRawScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  ServiceCall call(kHostGetRawScaling);
  if (!call) return;
  int16_t c = call.narrow("channel", channel), b = call.narrow("block", block);
  if (!KnownDocument(call, doc) || scaling == nullptr) return;
  // The record is copied whole, with the channel's own units in it rather than a function's.
  if (auto found = call.document().scaling(c, b)) *scaling = *found;
}

}  // namespace hostkit::services
