/*
 * Writes an output under a temporary name and renames it over the destination on commit, so the
 * destination never shows a half-written file. The order is construction, write, commit; without a
 * successful commit the destructor removes the temporary.
 */
#include "io/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/output_paths.h"

namespace modhost {

PendingFile::PendingFile(const std::string& destination) : destination_(destination) {
  CheckOutputPath(destination);
  std::filesystem::path target(destination);
  std::filesystem::path folder = target.parent_path();
  // The temporary sits in the destination's folder because rename cannot cross file systems.
  // "out/a.csv" gives "out/.a.csv.partial-" and six characters chosen by mkstemp.
  std::string pattern = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw CliError(destination + ": cannot create: " + std::strerror(errno));
  // mkstemp makes the file readable by its owner alone; outputs get the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = name.data();
  KeepForRemovalOnSignal(temporary_.c_str());
}

PendingFile::~PendingFile() {
  ForgetForRemovalOnSignal(temporary_.c_str());
  if (!committed_) std::remove(temporary_.c_str());
}

void PendingFile::write(const std::function<void(const std::string& path)>& writer) {
  try {
    writer(temporary_);
  } catch (const CliError& error) {
    std::string reason = error.what();
    for (size_t at = reason.find(temporary_); at != std::string::npos;
         at = reason.find(temporary_, at)) {
      reason.replace(at, temporary_.size(), destination_);
      // Searching resumes after the inserted name, so the replacement itself is never searched.
      at += destination_.size();
    }
    throw CliError(reason);
  }
}

void PendingFile::commit() {
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    throw CliError(destination_ + ": cannot write: " + std::strerror(errno));
  }
  committed_ = true;
  ForgetForRemovalOnSignal(temporary_.c_str());
}

}  // namespace modhost
