#include "commands/build_paths.h"

namespace modhost {

std::string DefaultModulePath() {
  return MODHOST_MODULE_PATH;
}

#ifdef MODHOST_NATIVE_FEATURES
std::string DemoRecordingPath() {
  return MODHOST_DEMO_RECORDING;
}
#endif

}  // namespace modhost
