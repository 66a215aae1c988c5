// The classic resource file format (header, data, map, type list, reference lists, names),
// decoded into and encoded from a list of resources. Every multi-byte number is big-endian.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "abi/types.h"

struct Resource {
  OSType type = 0;
  int16_t id = 0;
  bool hasName = false;
  std::string name;  // MacRoman bytes
  uint8_t attributes = 0;
  std::vector<uint8_t> data;
};

// Why a file could not be decoded; what() names the problem.
class ResourceFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a whole resource file. Throws ResourceFormatError for anything damaged: a file
// shorter than its header, offsets or lengths outside the file or the map, counts that do not
// fit, duplicate type and ID pairs. Never reads outside bytes.
std::vector<Resource> DecodeResourceFile(const std::vector<uint8_t>& bytes);

// Encodes resources (in the given order, grouped by type) into a resource file. Throws
// ResourceFormatError for duplicate type and ID pairs, a name over 255 bytes, or contents
// beyond what the format's offsets reach.
std::vector<uint8_t> EncodeResourceFile(const std::vector<Resource>& resources);

// The STR# format: a big-endian 16-bit count, then that many length-prefixed strings.
// Throws ResourceFormatError for an item over 255 bytes or more than 65535 items.
std::vector<uint8_t> EncodeStringList(const std::vector<std::string>& macRomanItems);
// Throws ResourceFormatError when the data are shorter than what they announce.
std::vector<std::string> DecodeStringList(const std::vector<uint8_t>& data);
