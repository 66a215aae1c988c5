// The dialog text parameters ^0 to ^3.
#include <array>
#include <string>

#include "toolbox/dialogs.h"
#include "toolbox/text.h"

namespace {

// Holds four replacement texts and substitutes them for ^0 to ^3. ParamText replaces all four
// together, and ExpandParamText uses those last set, or empty texts before the first call.
std::array<std::string, 4>& TheParams() {
  static auto* params = new std::array<std::string, 4>;
  return *params;
}

}  // namespace

void ParamText(const Str255& param0, const Str255& param1, const Str255& param2,
               const Str255& param3) {
  TheParams() = {Str255Bytes(param0), Str255Bytes(param1), Str255Bytes(param2),
                 Str255Bytes(param3)};
}

void ExpandParamText(const Str255& text, Str255& expanded) {
  const std::string written = Str255Bytes(text);
  std::string out;
  // Substituted text is not scanned again, so a ^1 inside it stays as written. With Disk as
  // parameter 0, "^0 ^7" becomes "Disk ^7".
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '^' && i + 1 < written.size() && written[i + 1] >= '0' &&
        written[i + 1] <= '3') {
      out += TheParams()[size_t(written[i + 1] - '0')];
      ++i;
    } else {
      out += written[i];
    }
  }
  expanded = MakeStr255(out);
}
