#include "commands/batch_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "cli_error.h"
#include "hostkit/function.h"
#include "io/output_paths.h"

namespace modhost {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Readable(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
#ifdef MODHOST_NATIVE_FEATURES
  return ext == ".edf" || ext == ".bdf" || ext == ".csv" || ext == ".wav";
#else
  return ext == ".csv";
#endif
}

struct Found {
  fs::path path;
  fs::path folder;     // the folder it was found in, relative to the one given
  bool given = false;  // named on the command line, not found in a folder
};

// The recordings that the inputs name, in order of name within each folder.
std::vector<Found> Expand(const ComputeRequest& request) {
  // The output folder inside a folder given with --recursive is not searched, so that the
  // outputs of a run are not taken as recordings by the next one.
  struct stat outputDir {};
  const bool outputDirExists = ::stat(request.outputDir.c_str(), &outputDir) == 0;
  auto isOutputDir = [&](const fs::path& folder) {
    struct stat status {};
    return outputDirExists && ::stat(folder.c_str(), &status) == 0 &&
           status.st_dev == outputDir.st_dev && status.st_ino == outputDir.st_ino;
  };
  std::vector<Found> found;
  for (const std::string& input : request.inputs) {
    std::error_code failed;
    if (!fs::is_directory(input, failed)) {
      found.push_back({input, {}, true});
      continue;
    }
    std::vector<Found> inside;
    // An entry whose kind cannot be told (a link to nothing) is no recording, and no failure
    // to list the folder.
    auto take = [&](const fs::directory_entry& entry) {
      std::error_code unknown;
      if (entry.is_regular_file(unknown) && Readable(entry.path())) {
        fs::path folder = entry.path().parent_path().lexically_relative(input);
        if (folder == ".") folder.clear();
        inside.push_back({entry.path(), folder});
      }
    };
    if (request.recursive) {
      for (auto entry = fs::recursive_directory_iterator(input, failed);
           entry != fs::recursive_directory_iterator(); ++entry) {
        std::error_code unknown;
        if (entry->is_directory(unknown) && isOutputDir(entry->path())) {
          entry.disable_recursion_pending();
        } else {
          take(*entry);
        }
      }
    } else {
      for (const auto& entry : fs::directory_iterator(input, failed)) take(entry);
    }
    if (failed) throw CliError(input + ": cannot list the folder: " + failed.message());
    std::sort(inside.begin(), inside.end(),
              [](const Found& a, const Found& b) { return a.path < b.path; });
    found.insert(found.end(), inside.begin(), inside.end());
  }
  return found;
}

std::string Expanded(std::string pattern, const fs::path& input, const std::string& function) {
  std::string ext = Lower(input.extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  if (ext == "bdf") ext = "edf";  // modhost writes EDF
  const std::pair<const char*, std::string> fields[] = {
      {"{name}", input.stem().string()}, {"{function}", function}, {"{ext}", ext}};
  for (const auto& [field, value] : fields) {
    for (size_t at = pattern.find(field); at != std::string::npos; at = pattern.find(field, at)) {
      pattern.replace(at, std::string(field).size(), value);
      at += value.size();
    }
  }
  return pattern;
}

}  // namespace

BatchInputs FindBatchInputs(const ComputeRequest& request) {
  const std::vector<std::string> patterns =
      request.namePatterns.empty() ? std::vector<std::string>{"{name}.{function}.{ext}"}
                                   : request.namePatterns;
  const std::string function = Lower(hostkit::FunctionLabel(request.plan.choice.function));
  const std::vector<Found> found = Expand(request);
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> outputs;
  for (const Found& input : found) {
    paths.push_back(input.path.string());
    std::vector<std::string>& named = outputs.emplace_back();
    const fs::path folder = fs::path(request.outputDir) / input.folder;
    for (const std::string& pattern : patterns) {
      named.push_back((folder / Expanded(pattern, input.path, function)).string());
    }
  }
  // A file named on the command line is never left out: if the batch would write it, the
  // batch is refused with both names.
  const std::vector<bool> written = WrittenForAnother(paths, outputs);
  BatchInputs result;
  for (size_t i = 0; i < found.size(); ++i) {
    if (written[i] && !found[i].given) {
      ++result.leftOut;
    } else {
      result.recordings.push_back({found[i].path, std::move(outputs[i])});
    }
  }
  return result;
}

}  // namespace modhost
