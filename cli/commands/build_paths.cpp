/*
 * Returns paths compiled in as macros, without checking that they exist.
 */
#include "commands/build_paths.h"

#include <filesystem>

namespace modhost {

std::string DefaultModulePath() {
  return MODHOST_MODULE_PATH;
}

#ifdef MODHOST_NATIVE_FEATURES
std::string DemoRecordingPath() {
  return MODHOST_DEMO_RECORDING;
}

std::string DemoDialogScriptPath(const std::string& function) {
  // For "rms" this is demo_rms_dialog.script in the folder of the demo recording.
  return std::filesystem::path(MODHOST_DEMO_RECORDING)
      .replace_filename("demo_" + function + "_dialog.script");
}
#endif

}  // namespace modhost
