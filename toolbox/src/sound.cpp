// SysBeep: counted, since there is nothing to sound.
#include "toolbox/sound.h"

namespace {

int32_t& BeepCount() {
  static int32_t count = 0;
  return count;
}

}  // namespace

void SysBeep(int16_t) {
  ++BeepCount();
}

int32_t SysBeepCount() {
  return BeepCount();
}
