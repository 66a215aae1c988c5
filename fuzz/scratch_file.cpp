/*
 * Each call overwrites its extension's one file, so a long run does not pile up inputs.
 */
#include "scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

const std::string& WriteScratchFile(const uint8_t* data, size_t size,
                                    const std::string& extension) {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rmsnoise-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  // Map nodes never move, so returned references outlive later insertions.
  static std::map<std::string, std::string> paths;
  std::string& path = paths[extension];
  if (path.empty()) path = (folder / ("input" + extension)).string();
  FILE* file = std::fopen(path.c_str(), "wb");
  // Buffered bytes may fail to reach the disk only at fclose.
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  return path;
}
