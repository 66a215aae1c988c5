#include "commands/build_paths.h"

namespace modhost {

std::string DefaultModulePath() {
  return MODHOST_MODULE_PATH;
}

}  // namespace modhost
