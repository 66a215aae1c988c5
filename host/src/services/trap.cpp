// The trap behind every index of the table that the host does not offer.
#include <cstdio>
#include <string>

#include "hostkit/host.h"
#include "services/services.h"

namespace hostkit::services {

intptr_t Trap(int index) {
  std::string sentence =
      "The module called service " + std::to_string(index) + ", which the host does not offer.";
  if (Host* host = Host::active() ? Host::active() : Host::living()) {
    host->checks().breach(BreachKind::UnlistedService, sentence);
  } else {
    std::fprintf(stderr, "%s\n", sentence.c_str());
  }
  return 0;
}

}  // namespace hostkit::services
