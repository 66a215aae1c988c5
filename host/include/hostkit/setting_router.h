// The host's setting codes: each (extension, local code) pair gets a host code of its own, and
// the setting messages sent during an entry call wait here until the call has returned.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace hostkit {

// The value of one setting message: a signed 16-bit number, a boolean or a double.
using SettingValue = std::variant<int16_t, bool, double>;

class SettingRouter {
 public:
  struct Local {
    int16_t extensionRef;
    uint16_t code;
  };
  struct Pending {
    int16_t channel;
    uint16_t localCode;
    SettingValue value;
  };

  // The host code of a local code of an extension: the same pair always gets the same code,
  // distinct pairs distinct codes. None when every host code is taken.
  std::optional<int16_t> hostCode(int16_t extensionRef, uint16_t localCode);
  // The extension and local code behind a host code, if it was handed out.
  std::optional<Local> local(uint16_t hostCode) const;

  void queue(const Pending& message) { pending_.push_back(message); }
  bool hasPending() const { return !pending_.empty(); }
  Pending takeNext();

 private:
  // Host codes are handed out from here up to 32767.
  static constexpr int32_t kFirstHostCode = 20000;

  std::map<std::pair<int16_t, uint16_t>, int16_t> codes_;
  std::map<uint16_t, Local> locals_;
  std::deque<Pending> pending_;
};

}  // namespace hostkit
