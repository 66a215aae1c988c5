// An output file written under a temporary name in the folder of its destination and renamed
// onto the destination only when it is complete, so that a failed or stopped run never leaves
// a half-written file behind. The temporary file is removed unless committed.
#pragma once

#include <functional>
#include <string>

namespace modhost {

class PendingFile {
 public:
  // Creates the temporary file (CliError naming the destination when it cannot).
  explicit PendingFile(const std::string& destination);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Runs the writer on the temporary file; a CliError it throws names the destination instead.
  void write(const std::function<void(const std::string& path)>& writer);
  const std::string& destination() const { return destination_; }
  // Renames the temporary file onto the destination.
  void commit();

 private:
  std::string destination_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace modhost
