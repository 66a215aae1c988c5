// EDF, EDF+C, BDF and BDF+C through edflib: one stretch, each signal at its own rate.
#include <edflib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "cli_error.h"
#include "io/edf_formats.h"

namespace modhost {

namespace {

// The code comes from the header's filetype field, where edflib leaves the reason when an open
// fails. Codes without a case still reach the user as a number.
std::string EdflibProblem(int code) {
  switch (code) {
    case EDFLIB_MALLOC_ERROR:
      return "out of memory";
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY:
      return "cannot open";
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS:
      return "not a valid EDF/BDF file: edflib found format errors in the header";
    case EDFLIB_MAXFILES_REACHED:
      return "too many open EDF files";
    case EDFLIB_FILE_READ_ERROR:
      return "cannot read";
    case EDFLIB_FILE_ALREADY_OPENED:
      return "the file is open already";
    case EDFLIB_FILETYPE_ERROR:
      return "not an EDF or BDF file";
    case EDFLIB_FILE_IS_DISCONTINUOUS:
      return "the file is discontinuous";
    default:
      return "edflib cannot read it (error " + std::to_string(code) + ")";
  }
}

// The open file, closed however the reading ends.
class EdflibFile {
 public:
  EdflibFile(const std::string& path, edf_hdr_struct& header) {
    // A throw here leaves the object unbuilt, so the destructor never runs with a handle that was
    // not opened.
    if (edfopen_file_readonly(path.c_str(), &header, EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0) {
      throw CliError(path + ": " + EdflibProblem(header.filetype));
    }
    handle_ = header.handle;
  }
  ~EdflibFile() { edfclose_file(handle_); }
  // A copy would close the same handle a second time.
  EdflibFile(const EdflibFile&) = delete;
  EdflibFile& operator=(const EdflibFile&) = delete;
  int handle() const { return handle_; }

 private:
  int handle_ = -1;
};

}  // namespace

Recording ReadContinuousEdf(const std::string& path) {
  // On the heap because edflib's struct has room for its largest number of signals.
  auto header = std::make_unique<edf_hdr_struct>();
  EdflibFile file(path, *header);
  Recording recording;
  RecordingStretch stretch;
  // edflib counts the duration in units of 100 ns: 10,000,000 is 1 s, and 256 samples in such a
  // record give a rate of 256 Hz.
  const double recordSeconds = double(header->datarecord_duration) / EDFLIB_TIME_DIMENSION;
  for (int s = 0; s < header->edfsignals; ++s) {
    const edf_param_struct& signal = header->signalparam[s];
    recording.channels.push_back(
        {FieldText(signal.label, std::strlen(signal.label)),
         FieldText(signal.physdimension, std::strlen(signal.physdimension)),
         double(signal.smp_in_datarecord) / recordSeconds});
    std::vector<double> physical(size_t(signal.smp_in_file));
    size_t read = 0;
    while (read < physical.size()) {
      // edflib takes the count as an int, and each call goes on where the signal's last one ended.
      // 2,500,000 samples come as two chunks of 1,048,576 and one of 402,848.
      const int chunk = int(std::min<size_t>(physical.size() - read, 1 << 20));
      const int got = edfread_physical_samples(file.handle(), s, chunk, physical.data() + read);
      // Zero counts as a failure too: read would stay where it is and the loop would never end.
      if (got <= 0) {
        throw CliError(path + ": cannot read the samples of signal " + std::to_string(s + 1) +
                       " (" + signal.label + ")");
      }
      read += size_t(got);
    }
    stretch.samples.emplace_back(physical.begin(), physical.end());
  }
  recording.stretches.push_back(std::move(stretch));
  return recording;
}

}  // namespace modhost
