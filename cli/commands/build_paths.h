// Paths fixed when modhost is built.
#pragma once

#include <string>

namespace modhost {

// The module of the same build tree.
std::string DefaultModulePath();

}  // namespace modhost
