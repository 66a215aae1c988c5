/*
 * Decides before any writing whether output names can be used, and whether different names lead to
 * one file. Names are compared through keys built from device and inode, which see through links
 * and spelling; a file that does not exist yet is keyed by its nearest existing folder and the
 * remaining name. One check looks at a single output, two compare whole sets and throw at the
 * first clash, and the last only answers flags. Nothing is created or held, so each answer
 * describes the moment of the call.
 */
#include "io/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

#include "cli_error.h"
#include "io/file_kind.h"

namespace modhost {

namespace {

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "out.csv" has an empty parent, which stat would not find; "." stands for
  // it.
  return folder.empty() ? "." : folder.string();
}

// What a name refers to: the file's device and inode when it exists, else those of the nearest
// folder above it that exists, with the rest of the name below that folder.
struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  // Empty for a file that exists. Otherwise it tells apart two new files in one folder, which
  // share that folder's device and inode.
  std::string name;
  bool operator==(const FileKey& other) const {
    return std::tie(device, inode, name) == std::tie(other.device, other.inode, other.name);
  }
};

// Climbs from the file towards the root until a folder exists, moving each missing part into rest.
// With only "a" present, "a/b/c.csv" gets the device and inode of "a" and the name "b/c.csv".
std::optional<FileKey> KeyOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return FileKey{status.st_dev, status.st_ino, {}};
  std::filesystem::path rest = std::filesystem::path(path).filename();
  for (std::filesystem::path folder = std::filesystem::path(path).parent_path();;
       folder = folder.parent_path()) {
    const std::string name = folder.empty() ? "." : folder.string();
    if (::stat(name.c_str(), &status) == 0) {
      // The folders below do not exist yet, so ".." among them goes back up by name: the
      // name may come back to a file that exists.
      const std::filesystem::path normal = rest.lexically_normal();
      // If "new" does not exist, "new/../x.csv" is reduced to "x.csv" and looked up afresh, so it
      // matches an existing x.csv.
      if (normal != rest && !normal.empty() && *normal.begin() != "..") {
        return KeyOf((std::filesystem::path(name) / normal).string());
      }
      return FileKey{status.st_dev, status.st_ino, normal.string()};
    }
    // Neither the current folder nor the root could be examined, so there is no key; the callers
    // treat that as matching nothing.
    if (folder.empty() || folder == folder.parent_path()) return std::nullopt;
    rest = folder.filename() / rest;
  }
}

}  // namespace

void CheckOutputPath(const std::string& output) {
  if (output.empty()) throw CliError("an output file needs a name");
  struct stat status {};
  // Failure here is no error, since the output need not exist yet; an existing regular file is
  // accepted.
  if (::stat(output.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) throw CliError(output + ": is a folder, not a file name");
    if (!S_ISREG(status.st_mode)) {
      throw CliError(output + ": is " + FileKindOf(status.st_mode) +
                     "; modhost writes regular files only");
    }
  }
  const std::string folder = FolderOf(output);
  if (::stat(folder.c_str(), &status) != 0) {
    throw CliError(output + ": the folder " + folder + " does not exist");
  }
  if (!S_ISDIR(status.st_mode)) {
    throw CliError(output + ": " + folder + " is " + FileKindOf(status.st_mode) + ", not a folder");
  }
  // Making a name in a folder takes both write and search permission. The permissions of an
  // existing output are not asked, as PendingFile replaces it by a rename.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw CliError(output + ": cannot write in the folder " + folder + ": " + std::strerror(errno));
  }
}

void CheckDistinctFiles(const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs) {
  std::vector<std::optional<FileKey>> inputKeys;
  for (const std::string& input : inputs) inputKeys.push_back(KeyOf(input));
  std::vector<std::optional<FileKey>> outputKeys;
  for (const std::string& output : outputs) {
    const std::optional<FileKey> key = KeyOf(output);
    for (size_t i = 0; i < inputs.size(); ++i) {
      // Two empty optionals compare equal, so without the test of key two names that could not be
      // resolved would count as one file.
      if (key && key == inputKeys[i]) {
        throw CliError(output + ": is the input " + inputs[i] +
                       "; modhost does not write over what it reads");
      }
    }
    for (size_t o = 0; o < outputKeys.size(); ++o) {
      if (key && key == outputKeys[o]) {
        throw CliError(output + ": is the same file as the output " + outputs[o] +
                       "; give each output its own file");
      }
    }
    // Empty keys are stored too, so that outputKeys[o] stays in step with outputs[o].
    outputKeys.push_back(key);
  }
}

// Needs an input for each entry of outputs, since the messages index inputs by recording. An
// output is compared with all inputs, its own recording's included.
void CheckBatchFiles(const std::vector<std::string>& inputs,
                     const std::vector<std::vector<std::string>>& outputs) {
  std::vector<std::optional<FileKey>> inputKeys;
  for (const std::string& input : inputs) inputKeys.push_back(KeyOf(input));
  struct Written {
    std::optional<FileKey> key;
    size_t recording;
    const std::string* name;
  };
  std::vector<Written> written;
  for (size_t r = 0; r < outputs.size(); ++r) {
    for (const std::string& output : outputs[r]) {
      const std::optional<FileKey> key = KeyOf(output);
      if (!key) continue;
      for (size_t i = 0; i < inputs.size(); ++i) {
        if (key == inputKeys[i]) {
          throw CliError(output + ": is the input " + inputs[i] +
                         "; modhost does not write over what it reads");
        }
      }
      for (const Written& before : written) {
        if (key != before.key) continue;
        // The same clash gets another message depending on whether one recording names the file
        // twice or two recordings share it.
        if (before.recording == r) {
          throw CliError(output + ": is the same file as the output " + *before.name +
                         "; give each output its own file");
        }
        throw CliError(output + ": would be written for both " + inputs[before.recording] +
                       " and " + inputs[r] + "; give each recording its own output name");
      }
      written.push_back({key, r, &output});
    }
  }
}

// Outputs that do not exist yet are left out, as they cannot be an existing input. With inputs
// a.csv and b.csv, and an existing b.csv as the output of the first, the answer is false, true.
std::vector<bool> WrittenForAnother(const std::vector<std::string>& inputs,
                                    const std::vector<std::vector<std::string>>& outputs) {
  std::vector<std::pair<FileKey, size_t>> written;  // each output that exists, and whose it is
  for (size_t r = 0; r < outputs.size(); ++r) {
    for (const std::string& output : outputs[r]) {
      struct stat status {};
      if (::stat(output.c_str(), &status) == 0) {
        written.push_back({FileKey{status.st_dev, status.st_ino, {}}, r});
      }
    }
  }
  std::vector<bool> result;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::optional<FileKey> key = KeyOf(inputs[i]);
    result.push_back(key && std::any_of(written.begin(), written.end(), [&](const auto& w) {
                       // A recording whose own output is its input does not count here;
                       // CheckBatchFiles refuses that case.
                       return w.first == *key && w.second != i;
                     }));
  }
  return result;
}

}  // namespace modhost
