// Handles: a registry of live blocks, each reached through its own master pointer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "loaded_resources.h"
#include "toolbox/memory.h"

namespace {

struct Block {
  Ptr master = nullptr;  // the handle is the address of this field
  std::unique_ptr<char[]> storage;
  int32_t size = 0;
  int32_t capacity = 0;
  int32_t locks = 0;
};

struct Registry {
  std::unordered_map<Handle, std::unique_ptr<Block>> blocks;
  OSErr lastError = noErr;
};

// Never destroyed, so that handles may still be disposed of while other statics go away.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

OSErr Report(OSErr error) {
  TheRegistry().lastError = error;
  return error;
}

// The live block of a handle, or null (MemError() = nilHandleErr) for null or a dead handle.
Block* LiveBlock(Handle handle) {
  auto& blocks = TheRegistry().blocks;
  auto found = handle ? blocks.find(handle) : blocks.end();
  if (found == blocks.end()) {
    Report(nilHandleErr);
    return nullptr;
  }
  Report(noErr);
  return found->second.get();
}

std::unique_ptr<char[]> ZeroedStorage(int32_t size) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[size]());
}

}  // namespace

Handle NewHandle(int32_t size) {
  if (size < 0) {
    Report(memFullErr);
    return nullptr;
  }
  try {
    auto block = std::make_unique<Block>();
    block->storage = ZeroedStorage(size);
    if (!block->storage) {
      Report(memFullErr);
      return nullptr;
    }
    block->master = block->storage.get();
    block->size = size;
    block->capacity = size;
    Handle handle = &block->master;
    TheRegistry().blocks.emplace(handle, std::move(block));
    Report(noErr);
    return handle;
  } catch (const std::bad_alloc&) {
    Report(memFullErr);
    return nullptr;
  }
}

void DisposeHandle(Handle handle) {
  if (!handle) {
    Report(noErr);
    return;
  }
  if (!LiveBlock(handle)) return;
  ForgetLoadedResource(handle);
  TheRegistry().blocks.erase(handle);
  Report(noErr);
}

void HLock(Handle handle) {
  if (Block* block = LiveBlock(handle)) ++block->locks;
}

void HUnlock(Handle handle) {
  if (Block* block = LiveBlock(handle); block && block->locks > 0) --block->locks;
}

bool HIsLocked(Handle handle) {
  Block* block = LiveBlock(handle);
  return block && block->locks > 0;
}

int32_t GetHandleSize(Handle handle) {
  Block* block = LiveBlock(handle);
  return block ? block->size : 0;
}

void SetHandleSize(Handle handle, int32_t size) {
  Block* block = LiveBlock(handle);
  if (!block) return;
  if (size < 0) {
    Report(memFullErr);
    return;
  }
  if (block->locks > 0) {
    // A locked block stays where it is: it can shrink, or regrow within what it had.
    if (size > block->capacity) {
      Report(memFullErr);
      return;
    }
    if (size > block->size) std::memset(block->storage.get() + block->size, 0, size - block->size);
    block->size = size;
    return;
  }
  if (size == block->size) return;
  auto storage = ZeroedStorage(size);
  if (!storage) {
    Report(memFullErr);
    return;
  }
  std::memcpy(storage.get(), block->storage.get(), std::min(size, block->size));
  block->storage = std::move(storage);
  block->master = block->storage.get();
  block->size = size;
  block->capacity = size;
}

OSErr MemError() {
  return TheRegistry().lastError;
}

bool IsLiveHandle(Handle handle) {
  return handle && TheRegistry().blocks.contains(handle);
}

int32_t LiveHandleCount() {
  return int32_t(TheRegistry().blocks.size());
}
