// Paths fixed when modhost is built.
#pragma once

#include <string>

namespace modhost {

// The module of the same build tree.
std::string DefaultModulePath();

#ifdef MODHOST_NATIVE_FEATURES
// The bundled sample recording of the source tree, which modhost demo uses.
std::string DemoRecordingPath();
// The dialog script beside it that modhost demo runs the function's settings dialog with
// (function: "rms" or "noise").
std::string DemoDialogScriptPath(const std::string& function);
#endif

}  // namespace modhost
