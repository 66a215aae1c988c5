// The live records of one kind (windows, ports, dialogs, menus, ...), owned here and reached
// through the opaque references handed out, so that a reference to a record that is gone is
// recognised instead of followed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

template <typename Record>
class Registry {
 public:
  Record* Add(std::unique_ptr<Record> record) {
    Record* ref = record.get();
    records_.emplace(ref, std::move(record));
    return ref;
  }
  // The record, or null when ref is null or names no live record.
  Record* Find(const void* ref) const {
    auto found = ref ? records_.find(static_cast<const Record*>(ref)) : records_.end();
    return found == records_.end() ? nullptr : found->second.get();
  }
  // Destroys the record; false when there was none.
  bool Remove(const void* ref) { return records_.erase(static_cast<const Record*>(ref)) > 0; }
  int32_t size() const { return int32_t(records_.size()); }

 private:
  std::unordered_map<const Record*, std::unique_ptr<Record>> records_;
};

// One registry per kind, never destroyed, so that records may still be disposed of while
// other statics go away.
template <typename Record>
Registry<Record>& RegistryOf() {
  static auto* registry = new Registry<Record>;
  return *registry;
}
