// Open resource files, the current file and the chain searched by GetResource, and the
// handles that each file has loaded.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "loaded_resources.h"
#include "resource_data.h"
#include "string_list_reader.h"
#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

namespace {

using ResourceKey = std::pair<OSType, int16_t>;

// Reads whole resource files into memory and serves their resources as handles, strings or copied
// bytes. OpenResFile makes the new file current, and chain lookups run from the current file back
// through those opened before it. A file's contents hold its decoded bytes and loaded holds the
// handles made from them, while the chain's owners lead from a handle back to its file and key.
// Those two handle maps must change together. Outcomes go through Report for ResError to return.
struct OpenFile {
  int16_t refNum = 0;
  std::map<ResourceKey, std::vector<uint8_t>> contents;
  std::map<ResourceKey, Handle> loaded;
};

// Names the file by number instead of by pointer, since the files move within their vector as
// others are opened or closed.
struct Owner {
  int16_t refNum;
  ResourceKey key;
};

struct Chain {
  std::vector<OpenFile> files;  // in the order they were opened
  std::unordered_map<Handle, Owner> owners;
  // The number of an open file, or -1 when none is open.
  int16_t current = -1;
  int16_t lastRefNum = 0;
  OSErr lastError = noErr;
};

// Never destroyed, like the handle registry it works with.
Chain& TheChain() {
  static Chain* chain = new Chain;
  return *chain;
}

OSErr Report(OSErr error) {
  TheChain().lastError = error;
  return error;
}

std::vector<OpenFile>::iterator FindFile(int16_t refNum) {
  auto& files = TheChain().files;
  return std::find_if(files.begin(), files.end(),
                      [refNum](const OpenFile& file) { return file.refNum == refNum; });
}

// Files searched by GetResource: the current one, then those opened before it, in that order.
std::vector<OpenFile*> SearchOrder() {
  // The pointers lead into the files vector and hold only until a file is opened or closed.
  std::vector<OpenFile*> order;
  auto& files = TheChain().files;
  auto current = FindFile(TheChain().current);
  if (current == files.end()) return order;
  // Leaves the loop after pushing the first file, since an iterator must not step back past begin.
  // With A, B and C opened in turn and B current, the order is B, A, and C is not searched.
  for (auto file = current;; --file) {
    order.push_back(&*file);
    if (file == files.begin()) break;
  }
  return order;
}

// The next reference number that no open file uses, or -1 when all are taken.
int16_t UnusedRefNum() {
  Chain& chain = TheChain();
  // Continues from the last number handed out and wraps from 32767 to 1, so these attempts try
  // each number from 1 to 32767 once.
  for (int attempt = 0; attempt < INT16_MAX; ++attempt) {
    chain.lastRefNum = int16_t(chain.lastRefNum == INT16_MAX ? 1 : chain.lastRefNum + 1);
    if (FindFile(chain.lastRefNum) == chain.files.end()) return chain.lastRefNum;
  }
  return -1;
}

int16_t FailOpen(OSErr error, std::string message, std::string* errorOut) {
  Report(error);
  if (errorOut) *errorOut = std::move(message);
  return -1;
}

Handle Load(OpenFile& file, OSType type, int16_t id) {
  const ResourceKey key{type, id};
  auto content = file.contents.find(key);
  if (content == file.contents.end()) {
    Report(resNotFound);
    return nullptr;
  }
  // Loading the same resource again returns the same handle, with any changes made through it. The
  // stored contents stay as read, so a load after a release starts from the file's bytes.
  if (auto loaded = file.loaded.find(key); loaded != file.loaded.end()) {
    Report(noErr);
    return loaded->second;
  }
  const std::vector<uint8_t>& bytes = content->second;
  Handle handle = NewHandle(int32_t(bytes.size()));
  if (!handle) {
    Report(memFullErr);
    return nullptr;
  }
  std::copy(bytes.begin(), bytes.end(), *handle);
  file.loaded.emplace(key, handle);
  TheChain().owners.emplace(handle, Owner{file.refNum, key});
  Report(noErr);
  return handle;
}

// Removes a handle from the file that loaded it; false when no open file did.
bool Forget(Handle handle) {
  Chain& chain = TheChain();
  auto owner = chain.owners.find(handle);
  if (owner == chain.owners.end()) return false;
  if (auto file = FindFile(owner->second.refNum); file != chain.files.end()) {
    file->loaded.erase(owner->second.key);
  }
  // Erased last, because the lookup above still reads the file number and key through this
  // iterator.
  chain.owners.erase(owner);
  return true;
}

}  // namespace

// Drops the bookkeeping without freeing the handle and, unlike DetachResource, leaves ResError as
// it was.
void ForgetLoadedResource(Handle handle) {
  Forget(handle);
}

int16_t OpenResFile(const char* path, std::string* error) {
  if (!path) return FailOpen(resFNotFound, "no resource file path given", error);
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return FailOpen(resFNotFound, std::string(path) + ": cannot open: " + std::strerror(errno),
                    error);
  }
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                             std::istreambuf_iterator<char>()};
  if (stream.bad()) {
    return FailOpen(resFNotFound, std::string(path) + ": cannot read: " + std::strerror(errno),
                    error);
  }
  // Built apart from the chain, so a damaged file leaves the open files and the current one
  // untouched.
  OpenFile file;
  try {
    for (Resource& resource : DecodeResourceFile(bytes)) {
      // When a type and ID occur twice, emplace keeps the first.
      file.contents.emplace(ResourceKey{resource.type, resource.id}, std::move(resource.data));
    }
  } catch (const ResourceFormatError& damaged) {
    return FailOpen(mapReadErr,
                    std::string(path) + ": not a valid resource file: " + damaged.what(), error);
  }
  file.refNum = UnusedRefNum();
  if (file.refNum < 0) return FailOpen(resFNotFound, "too many open resource files", error);
  Chain& chain = TheChain();
  chain.files.push_back(std::move(file));
  chain.current = chain.files.back().refNum;
  Report(noErr);
  return chain.current;
}

void CloseResFile(int16_t refNum) {
  Chain& chain = TheChain();
  auto file = FindFile(refNum);
  if (file == chain.files.end()) {
    Report(resFNotFound);
    return;
  }
  // Copied out because erasing the file destroys its loaded map. The owners are removed before any
  // handle is disposed of, so the chain holds no entry for a handle that is gone.
  std::vector<Handle> loaded;
  for (const auto& [key, handle] : file->loaded) loaded.push_back(handle);
  for (Handle handle : loaded) chain.owners.erase(handle);

  // With files 1, 2 and 3 open, closing the current file 2 makes 1 current, and closing file 1
  // while it is current makes 2 current. Closing any other file leaves the current one alone.
  if (chain.current == refNum) {
    // The file opened before it, or else the oldest one still open, or none.
    if (file != chain.files.begin()) {
      chain.current = std::prev(file)->refNum;
    } else if (std::next(file) != chain.files.end()) {
      chain.current = std::next(file)->refNum;
    } else {
      chain.current = -1;
    }
  }
  // Erasing invalidates the iterator, so it has to follow the choice of a neighbour above.
  chain.files.erase(file);
  for (Handle handle : loaded) DisposeHandle(handle);
  Report(noErr);
}

int16_t CurResFile() {
  return TheChain().current;
}

// Files opened after this one stay open but leave the search until one of them, or a later one, is
// made current.
void UseResFile(int16_t refNum) {
  if (FindFile(refNum) == TheChain().files.end()) {
    Report(resFNotFound);
    return;
  }
  TheChain().current = refNum;
  Report(noErr);
}

// Looks in the current file alone and does not fall back on those opened earlier.
Handle Get1Resource(OSType type, int16_t id) {
  auto file = FindFile(TheChain().current);
  if (file == TheChain().files.end()) {
    Report(resNotFound);
    return nullptr;
  }
  return Load(*file, type, id);
}

Handle GetResource(OSType type, int16_t id) {
  for (OpenFile* file : SearchOrder()) {
    // The first file that holds the key decides: if its handle cannot be allocated, the result is
    // null with memFullErr and older files are not tried.
    if (file->contents.contains({type, id})) return Load(*file, type, id);
  }
  Report(resNotFound);
  return nullptr;
}

void ReleaseResource(Handle resource) {
  // Forgetting first proves that an open file loaded this handle, so one that was detached or made
  // elsewhere is refused instead of disposed of.
  if (!Forget(resource)) {
    Report(resNotFound);
    return;
  }
  DisposeHandle(resource);
  Report(noErr);
}

// The handle stays allocated and becomes the caller's to dispose of. Closing the file no longer
// frees it, and the next load of that resource makes a new handle.
void DetachResource(Handle resource) {
  Report(Forget(resource) ? noErr : resNotFound);
}

OSErr ResError() {
  return TheChain().lastError;
}

void GetIndString(Str255& out, int16_t strListID, int16_t index) {
  // Cleared first, so a list that is not found leaves an empty string.
  out.bytes[0] = 0;
  for (OpenFile* file : SearchOrder()) {
    auto list = file->contents.find({kStringListType, strListID});
    if (list != file->contents.end()) {
      ReadStringListItem(list->second, index, out);
      // Says that the list was found, whatever the index was.
      Report(noErr);
      return;
    }
  }
  Report(resNotFound);
}

// Gives a copy and makes no handle, so the data outlive the closing of the file and there is
// nothing to release.
std::optional<std::vector<uint8_t>> ResourceDataInChain(OSType type, int16_t id) {
  for (OpenFile* file : SearchOrder()) {
    if (auto found = file->contents.find({type, id}); found != file->contents.end()) {
      Report(noErr);
      return found->second;
    }
  }
  Report(resNotFound);
  return std::nullopt;
}

// Reads from any live handle, whether or not a file loaded it, and leaves ResError unchanged. A
// handle that is not live gives an empty string.
void GetIndStringFromHandle(Str255& out, Handle list, int16_t index) {
  out.bytes[0] = 0;
  if (!IsLiveHandle(list)) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
  ReadStringListItem({bytes, size_t(GetHandleSize(list))}, index, out);
}
