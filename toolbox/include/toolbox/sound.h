// The system beep. There is no sound here: beeps are counted, so that the host can tell.
#pragma once

#include <cstdint>

void SysBeep(int16_t duration);

// Beeps since the toolbox was loaded.
int32_t SysBeepCount();
