/*
 * Chooses how a recording is read, named or written from the extension of its path, lower-cased
 * first. Opening goes by the extension alone: one chain of tests picks the source, and a source
 * whose format ignores the rate option is wrapped so that its notes say so. Reading a whole
 * recording opens it the same way and then drains the source. Without MODHOST_NATIVE_FEATURES the
 * EDF and WAV branches are not compiled, so those extensions end in the unknown format errors.
 */
#include "io/formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

#include "cli_error.h"
#include "io/csv_format.h"
#include "io/csv_source.h"
#include "io/input_file.h"
#include "io/recording_source.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "io/edf_formats.h"
#include "io/edf_source.h"
#include "io/wav_format.h"
#include "io/wav_source.h"
#endif

namespace modhost {

namespace {

// The answer keeps its dot and is empty when there is none: "Night.EDF" gives ".edf", "a.b.csv"
// gives ".csv", and a file named just ".csv" gives "".
std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The parameter is unsigned char because tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

// Reading takes ".txt" as CSV too, while OutputFormatOf accepts ".csv" alone.
bool IsCsv(const std::string& extension) {
  return extension == ".csv" || extension == ".txt";
}

#ifdef MODHOST_NATIVE_FEATURES
constexpr const char* kReadable = ".csv, .edf, .bdf or .wav";
constexpr const char* kWritable = ".csv, .edf or .wav";
bool IsEdf(const std::string& extension) {
  return extension == ".edf" || extension == ".bdf" || extension == ".rec";
}
#else
constexpr const char* kReadable = ".csv (this build has no EDF or WAV)";
constexpr const char* kWritable = ".csv (this build has no EDF or WAV)";
#endif

}  // namespace

namespace {

// A source of the format the extension names, before anything else is known of the file.
std::unique_ptr<RecordingSource> OpenByExtension(const std::string& path,
                                                 const ReadOptions& options) {
  const std::string extension = Extension(path);
  if (IsCsv(extension)) return OpenCsv(path, options.rate);
#ifdef MODHOST_NATIVE_FEATURES
  if (IsEdf(extension)) return OpenEdf(path);
  if (extension == ".wav") return OpenWav(path);
#endif
  // A missing file or a folder is reported as such first; only a regular file gets the complaint
  // about its extension.
  CheckRegularFile(path);
  throw CliError(path + ": unknown recording format \"" + extension + "\" (modhost reads " +
                 kReadable + ")");
}

// A source that adds notes of its own to those of the source it passes on.
class NotedSource : public RecordingSource {
 public:
  // source_ must stay declared before notes_: members are initialised in that order, and notes_ is
  // copied from the source already moved in. Notes that the source gains later do not show here.
  NotedSource(std::unique_ptr<RecordingSource> source, std::vector<std::string> notes)
      : source_(std::move(source)), notes_(source_->notes()) {
    notes_.insert(notes_.end(), notes.begin(), notes.end());
  }
  const RecordingLayout& layout() const override { return source_->layout(); }
  const std::vector<std::string>& notes() const override { return notes_; }
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    source_->read(stretch, channel, first, out);
  }

 private:
  std::unique_ptr<RecordingSource> source_;
  std::vector<std::string> notes_;
};

}  // namespace

std::unique_ptr<RecordingSource> OpenRecording(const std::string& path,
                                               const ReadOptions& options) {
  std::unique_ptr<RecordingSource> source;
  // Only running out of memory is translated here; a CliError from the format's own opener passes
  // through as it is.
  try {
    source = OpenByExtension(path, options);
  } catch (const std::bad_alloc&) {
    throw CliError(path + ": not enough memory to open the recording");
  }
  // A rate of 0 means that none was given. For EDF files the name in the note comes from reading
  // the header once more.
  if (options.rate > 0 && !IsCsv(Extension(path))) {
    return std::make_unique<NotedSource>(
        std::move(source),
        std::vector<std::string>{"--rate is ignored: " + RecordingFormatName(path) +
                                 " files carry their own sample rates"});
  }
  return source;
}

Recording ReadRecording(const std::string& path, const ReadOptions& options) {
  // The temporary source lives until the end of this statement, so it outlasts the whole read.
  return ReadWhole(*OpenRecording(path, options), path);
}

std::string RecordingFormatName(const std::string& path) {
  const std::string extension = Extension(path);
  if (IsCsv(extension)) return "CSV";
#ifdef MODHOST_NATIVE_FEATURES
  if (IsEdf(extension)) {
    const EdfHeader header = ReadEdfHeader(path);
    std::string name = header.bdf ? "BDF" : "EDF";
    // An EDF header with both flags set gives "EDF+D (discontinuous)"; with plus alone, "EDF+C".
    // The discontinuous flag counts only together with plus.
    if (header.plus) name += header.discontinuous ? "+D (discontinuous)" : "+C";
    return name;
  }
  if (extension == ".wav") return "WAV";
#endif
  // An unknown extension is answered as it is, dot included, rather than refused.
  return extension;
}

OutputFormat OutputFormatOf(const std::string& path) {
  const std::string extension = Extension(path);
  if (extension == ".csv") return OutputFormat::Csv;
#ifdef MODHOST_NATIVE_FEATURES
  if (extension == ".edf") return OutputFormat::Edf;
  if (extension == ".wav") return OutputFormat::Wav;
#endif
  throw CliError(path + ": unknown output format \"" + extension + "\" (modhost writes " +
                 kWritable + ")");
}

}  // namespace modhost
