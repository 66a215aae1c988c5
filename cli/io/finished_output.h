// Whether an output file that is already there is whole. Outputs are written under another
// name and renamed when complete, but a system that stops before its cache reaches the disk
// can leave a renamed file shorter than it was written (empty, often): a batch run again must
// compute it again rather than take it for done.
#pragma once

#include <optional>
#include <string>

namespace modhost {

// Why the output at path is not whole (an EDF whose records are not all there, a WAV whose
// sizes do not match the file's, a CSV that is empty or ends inside a line), or none when it
// looks whole. A file that cannot be read is not whole.
std::optional<std::string> WhyNotWhole(const std::string& path);

}  // namespace modhost
