// The extension module _rmsnoise: the host engine of modhost for numpy arrays and recording
// files. The package rmsnoise wraps it with keyword arguments, checks and docstrings; the words
// of every setting reach the engine as modhost's options.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "array_compute.h"
#include "cli_error.h"
#include "hostkit/error.h"
#include "module_calls.h"
#include "recording_files.h"

namespace py = pybind11;

namespace rmsnoise_python {

namespace {

// Errors as Python users expect them: a stop is KeyboardInterrupt, a fault of the module
// RuntimeError, a file that cannot be read or written rmsnoise.RecordingError (an OSError)
// naming it, and every other refusal ValueError with modhost's wording.
void TranslateErrors(std::exception_ptr thrown) {
  // An exception that matches no clause leaves this function, and pybind11 offers it to the next
  // translator.
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const modhost::Aborted&) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
  } catch (const modhost::ModuleFault& fault) {
    PyErr_SetString(PyExc_RuntimeError, fault.what());
  } catch (const RecordingFileError& error) {
    // Looked up when an error is raised, so loading the extension does not itself import the
    // package's error module.
    py::object type = py::module_::import("rmsnoise._errors").attr("RecordingError");
    py::object raised = type(error.what());
    // An OSError built from a single argument has None as its filename, so the path is set
    // separately; an empty path leaves None.
    if (!error.path().empty()) raised.attr("filename") = error.path();
    PyErr_SetObject(type.ptr(), raised.ptr());
  } catch (const modhost::CliError& error) {
    PyErr_SetString(PyExc_ValueError, error.what());
  } catch (const hostkit::HostError& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
}

// A float32 array that owns the samples.
py::array_t<float> Adopt(std::vector<float>&& samples) {
  // An empty vector may have no buffer to point at, so this case gets an ordinary zero-length
  // array without an owner.
  if (samples.empty()) return py::array_t<float>(0);
  // The vector moves to the heap so that its buffer outlives this call; the capsule deletes it
  // once no array refers to it any more.
  auto* owned = new std::vector<float>(std::move(samples));
  py::capsule release(owned, [](void* p) { delete static_cast<std::vector<float>*>(p); });
  // Passing the capsule as the base makes numpy use the buffer in place; without a base pybind11
  // would copy the samples.
  return py::array_t<float>({owned->size()}, {sizeof(float)}, owned->data(), release);
}

// Builds the dict that reading and computing share: channels as (label, unit, rate), stretches as
// (onset, arrays). The stretches are taken by value because their sample vectors are moved into
// the arrays. It creates Python objects, so it must run with the GIL held, after WithoutGil has
// returned.
py::dict RecordingDict(const std::vector<modhost::RecordingChannel>& channels,
                       std::vector<std::pair<double, std::vector<std::vector<float>>>> stretches,
                       const modhost::RecordingIdentity& identity) {
  py::list channelList;
  for (const modhost::RecordingChannel& c : channels) {
    channelList.append(py::make_tuple(c.label, c.unit, c.rate));
  }
  py::list stretchList;
  for (auto& [onset, samples] : stretches) {
    py::list arrays;
    for (std::vector<float>& channel : samples) arrays.append(Adopt(std::move(channel)));
    stretchList.append(py::make_tuple(onset, arrays));
  }
  py::dict identityDict;
  identityDict["patient"] = identity.patient;
  identityDict["recording"] = identity.recording;
  identityDict["start_date"] = identity.startDate;
  identityDict["start_time"] = identity.startTime;
  py::dict result;
  result["channels"] = channelList;
  result["stretches"] = stretchList;
  result["identity"] = identityDict;
  return result;
}

// Checks the array and the descriptions of its rows and stretches, then computes into a new
// float32 array of the same shape. Python objects are touched only before and after WithoutGil;
// the work between uses raw pointers, which stay valid because x and out live until this function
// returns.
std::pair<py::array_t<float>, std::vector<std::string>> ComputeArray(
    py::array x, const std::vector<size_t>& stretchStarts, const std::vector<double>& offsets,
    const std::vector<std::string>& labels, const OptionWords& words, bool sampling) {
  if (x.ndim() != 2) throw py::value_error("the samples must be a 2-D array");
  // Compared by identity: numpy keeps one object per native built-in type, so a byte-swapped
  // float64 array is refused too.
  const bool doubles = x.dtype().is(py::dtype::of<double>());
  if (!doubles && !x.dtype().is(py::dtype::of<float>())) {
    throw py::type_error("the samples must be float32 or float64");
  }
  ArrayRun run{{static_cast<const char*>(x.data()), size_t(x.shape(0)), size_t(x.shape(1)),
                x.strides(0), x.strides(1), doubles},
               {stretchStarts, size_t(x.shape(1))},
               0.0,
               offsets,
               labels,
               ParseSettings(words, sampling),
               sampling};
  // The rate arrives among the option words, so it is known only after ParseSettings; the
  // initializer put 0 in its place.
  run.rate = run.settings.request.read.rate;
  // ArraySource indexes the labels by row without a check of its own, so the counts must agree
  // here.
  if (offsets.size() != run.samples.rows || labels.size() != run.samples.rows) {
    throw py::value_error("one offset and one label per row are needed");
  }
  for (size_t s = 0; s < stretchStarts.size(); ++s) {
    // With 1000 columns, starts 0, 400 and 900 give stretches of 400, 500 and 100 samples. A
    // repeated start would give an empty stretch, and a falling one would wrap the unsigned
    // length. The column test also refuses an array without columns, since even start 0 is then
    // out of range.
    const bool increasing =
        s == 0 ? stretchStarts[s] == 0 : stretchStarts[s] > stretchStarts[s - 1];
    if (!increasing || stretchStarts[s] >= run.samples.columns) {
      throw py::value_error("the stretches must start at increasing sample indices from 0");
    }
  }
  if (stretchStarts.empty()) throw py::value_error("at least one stretch is needed");
  // A new array is C-contiguous, the layout ArraySink relies on when it finds row r at value r *
  // columns.
  py::array_t<float> out({run.samples.rows, run.samples.columns});
  float* values = out.mutable_data();
  std::vector<std::string> titles = WithoutGil([&] { return ComputeRows(run, values); });
  return {out, titles};
}

py::dict Read(const std::string& path, double rate, const std::vector<std::string>& channels) {
  // The file is read into plain vectors without the GIL; the Python objects are made from them
  // afterwards.
  ReadResult read = WithoutGil([&] { return ReadFile(path, rate, channels); });
  std::vector<std::pair<double, std::vector<std::vector<float>>>> stretches;
  for (size_t s = 0; s < read.layout.stretches.size(); ++s) {
    // The samples run parallel to the stretches of the layout, so index s serves both.
    stretches.emplace_back(read.layout.stretches[s].onset, std::move(read.samples[s]));
  }
  py::dict result = RecordingDict(read.layout.channels, std::move(stretches), read.layout.identity);
  result["notes"] = read.notes;
  return result;
}

std::vector<std::string> Write(
    const std::string& path,
    const std::vector<std::tuple<std::string, std::string, double>>& channels,
    const std::vector<std::pair<double, std::vector<py::array_t<float>>>>& stretches) {
  // The arrays are copied into plain vectors while the GIL is held, so writing can go on without
  // it and does not see later changes to the arrays.
  modhost::Recording recording;
  for (const auto& [label, unit, rate] : channels)
    recording.channels.push_back({label, unit, rate});
  for (const auto& [onset, arrays] : stretches) {
    modhost::RecordingStretch stretch{onset, {}};
    for (const py::array_t<float>& array : arrays) {
      if (array.ndim() != 1) throw py::value_error("the samples of a channel must be 1-D");
      auto samples = array.unchecked<1>();
      std::vector<float> copy(size_t(samples.shape(0)));
      // Indexing follows the array's stride, so a view of every second sample is copied correctly
      // where a block copy would take the skipped ones too.
      for (py::ssize_t i = 0; i < samples.shape(0); ++i) copy[size_t(i)] = samples(i);
      stretch.samples.push_back(std::move(copy));
    }
    recording.stretches.push_back(std::move(stretch));
  }
  return WithoutGil([&] { return WriteFile(path, recording); });
}

py::dict ComputeFileDict(const OptionWords& words, bool sampling, bool keepSamples) {
  const ParsedSettings settings = ParseSettings(words, sampling);
  FileComputation done = WithoutGil([&] { return ComputeFile(settings, sampling, keepSamples); });
  std::vector<std::pair<double, std::vector<std::vector<float>>>> stretches;
  for (modhost::RecordingStretch& stretch : done.computed.stretches) {
    stretches.emplace_back(stretch.onset, std::move(stretch.samples));
  }
  py::dict result =
      RecordingDict(done.computed.channels, std::move(stretches), done.computed.identity);
  // Filled in even when the samples are not kept, because KeepingSink counts them as they pass.
  result["lengths"] = done.lengths;
  result["notes"] = done.messages;
  return result;
}

}  // namespace

}  // namespace rmsnoise_python

PYBIND11_MODULE(_rmsnoise, m) {
  using namespace rmsnoise_python;
  m.doc() = "The host engine of modhost for the rmsnoise package (use the package, not this).";
  // Must come before any call that goes through WithoutGil, which compares its thread with the one
  // noted here to decide whether to take over SIGINT.
  NoteMainThread();
  // pybind11 tries the latest translator first, so this one sees errors before the built-in one,
  // which would turn a RecordingFileError into a plain RuntimeError.
  py::register_exception_translator(&TranslateErrors);
  m.def(
      "compute_array", &ComputeArray, py::arg("x"), py::arg("stretch_starts"), py::arg("offsets"),
      py::arg("labels"), py::arg("words"), py::arg("sampling"),
      "Computed rows of a 2-D float32 or float64 array, as a float32 array of its shape, and their "
      "titles.");
  m.def("read", &Read, py::arg("path"), py::arg("rate"), py::arg("channels"),
        "The chosen channels of a recording file as a dict of channels, stretches, identity, "
        "notes.");
  m.def("write", &Write, py::arg("path"), py::arg("channels"), py::arg("stretches"),
        "Writes a recording whole (or not at all); answers notes on what the format lost.");
  m.def("compute_file", &ComputeFileDict, py::arg("words"), py::arg("sampling"),
        py::arg("keep_samples"),
        "modhost compute (or sample) with these option words; the computed recording as a dict, "
        "with the samples per computed channel of each stretch (lengths), and without the "
        "samples unless keep_samples.");
}
