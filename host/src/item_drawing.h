// Drawing the module's user items: the procedure that the host installs with the toolbox for
// each of them calls the module's draw procedure and checks that it leaves the port as drawing
// found it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/types.h"

namespace hostkit {

// The user item procedure of every item that the module gave a draw procedure.
void DrawModuleItem(DialogRef dialog, int16_t item);

// What differs in the port from the state every drawing starts from and ends in (font 0 at
// size 0, the clip on the whole window), as phrases such as "font 1 at size 9"; the port is put
// back in that state.
std::vector<std::string> RestoreDrawingState(CGrafPtr port);

}  // namespace hostkit
