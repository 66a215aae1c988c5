/*
 * Gives each pair of extension and local code a host code, and turns that code back into its pair.
 * hostCode fills both maps together, so local can answer for each code handed out.
 */
#include "hostkit/setting_router.h"

#include <limits>

namespace hostkit {

std::optional<int16_t> SettingRouter::hostCode(int16_t extensionRef, uint16_t localCode) {
  auto key = std::make_pair(extensionRef, localCode);
  auto found = codes_.find(key);
  if (found != codes_.end()) return found->second;
  // Codes run on from kFirstHostCode: with two pairs stored, a new one gets kFirstHostCode + 2.
  // The sum is 32 bits wide, so 32768 is refused below instead of wrapping.
  int32_t next = kFirstHostCode + static_cast<int32_t>(codes_.size());
  if (next > std::numeric_limits<int16_t>::max()) return std::nullopt;
  codes_.emplace(key, static_cast<int16_t>(next));
  locals_.emplace(static_cast<uint16_t>(next), Local{extensionRef, localCode});
  return static_cast<int16_t>(next);
}

std::optional<SettingRouter::Local> SettingRouter::local(uint16_t hostCode) const {
  auto found = locals_.find(hostCode);
  if (found == locals_.end()) return std::nullopt;
  return found->second;
}

// The queue must not be empty: front and pop_front have no defined result then.
SettingRouter::Pending SettingRouter::takeNext() {
  Pending next = pending_.front();
  pending_.pop_front();
  return next;
}

}  // namespace hostkit
