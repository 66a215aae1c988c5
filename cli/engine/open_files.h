// The limit on the files this process may hold open: an output per stretch (--gaps split)
// keeps files open for each until the run ends, so a recording of many stretches needs more
// than the usual soft limit of 1024.
#pragma once

namespace modhost {

// Raises the soft limit on open files to the hard one, as far as the system allows; a limit
// that cannot be raised is left as it is.
void AllowTheMostOpenFiles();

}  // namespace modhost
