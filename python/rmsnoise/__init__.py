"""RMS and Noise, the module's two computed channel functions, for numpy arrays and recordings.

Every result comes from the real module, loaded and driven by the same host engine as modhost,
with its contract checks: a result here is the bits ``modhost compute`` or ``modhost sample``
gives for the same samples and settings.

- ``rms``, ``noise``: over recorded data, on a 1-D array or a 2-D array (channels x samples);
- ``sample``: the same computed by live sampling, in runs of new samples;
- ``read``, ``write``, ``compute``: recording files (CSV, EDF/EDF+/BDF/BDF+, WAV), as modhost;
- ``rmsnoise.mne``: MNE Raw objects whose gaps are annotated; ``rmsnoise.dask``: many
  recordings on a Dask cluster.

Bad arguments raise TypeError or ValueError (the latter in modhost's words), a file that cannot
be read or written raises RecordingError (an OSError), a fault of the module RuntimeError, and
Ctrl-C stops a computation (KeyboardInterrupt) without leaving a file half-written. The module
runs with the GIL released; calls into it are made one at a time.
"""

import importlib
import os

import numpy as np

from . import _options
from . import _rmsnoise
from ._errors import RecordingError
from .recording import Channel, Recording, Stretch, from_engine

__all__ = ["rms", "noise", "sample", "read", "write", "compute", "Recording", "Channel",
           "Stretch", "RecordingError", "mne", "dask"]


def __getattr__(name):
    # rmsnoise.mne and rmsnoise.dask load MNE and Dask only when they are used.
    if name in ("mne", "dask"):
        return importlib.import_module(f".{name}", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def _rows(x):
    """x as a 2-D float32 or float64 array without a copy, and whether it was 1-D."""
    a = np.asarray(x)
    if a.dtype not in (np.float32, np.float64):
        raise TypeError(f"x must hold float32 or float64 samples, not {a.dtype}")
    if a.ndim == 1:
        return a[np.newaxis, :], True
    if a.ndim == 2:
        return a, False
    raise ValueError(f"x must be 1-D (samples) or 2-D (channels x samples), not {a.ndim}-D")


def _stretch_starts(stretches, length):
    if stretches is None:
        return [0]
    try:
        starts = [int(_options.integer("stretches", s)) for s in stretches]
    except TypeError:
        raise TypeError("stretches must be a sequence of sample indices") from None
    if not starts or starts[0] != 0:
        starts.insert(0, 0)
    if any(b <= a for a, b in zip(starts, starts[1:])) or starts[-1] >= length:
        raise ValueError(f"stretches must be increasing sample indices below {length}, "
                         f"not {list(stretches)}")
    return starts


def _offsets(offset, rows):
    if np.ndim(offset) == 0:
        return [float(_options.number("offset", offset))] * rows
    offsets = [float(_options.number("offset", o)) for o in offset]
    if len(offsets) != rows:
        raise ValueError(f"offset needs one value per channel ({rows}), not {len(offsets)}")
    return offsets


def _compute_rows(x, rate, stretches, offset, words, sampling, labels=None):
    """The computed rows of x and their titles."""
    rows, one_d = _rows(x)
    if rows.shape[1] == 0:
        raise ValueError("the chosen channels hold no samples")
    # The array stands where modhost's recording would.
    words = [("input", "x"), ("rate", _options.number("rate", rate))] + words
    labels = labels or [str(r + 1) for r in range(rows.shape[0])]
    out, titles = _rmsnoise.compute_array(rows, _stretch_starts(stretches, rows.shape[1]),
                                          _offsets(offset, rows.shape[0]), labels, words,
                                          sampling)
    return (out[0] if one_d else out), titles


def rms(x, rate, window=0.02, mode="block", align="centred", offset=0.0, stretches=None, *,
        window_choice=None, data="raw", source_function=None, block_length=32767):
    """The RMS of each channel of x over a time window, as the host computes it over recorded data.

    x: a 1-D array of samples, or a 2-D array (channels x samples), float32 or float64 (converted
    to float32, the module's sample type, once; any strides). rate: samples per second.
    window: seconds, 0.00001 to 3600 (a custom window; see window_choice). mode: "moving" (a
    window around every sample) or "block" (block-wise windows). align: "centred" (windows
    centred on their sample) or "trailing" (ending at it). offset: the source's offset, one for
    all channels or one per channel: the samples are shown as x + offset, and the RMS is that
    of the shown values. stretches: the indices where the contiguous stretches begin (default
    one stretch; 0 may be left out); no window crosses from one stretch into the next.
    window_choice: the settings' window menu, 1..7 (0.02 0.05 0.1 0.2 0.5 1 2 s) or 8, 9 (the
    custom window). data, source_function: "computed" reads the function that each source shows
    of itself ("rms" or "noise", same settings) instead of its raw data. block_length: samples
    per document block, 1 to 32767.

    Answers a float32 array of x's shape. Windows are those of ``modhost compute``: the result
    is bit for bit the channel it writes for the same samples and settings. For example
    ``rmsnoise.rms(emg, 2000.0, window=0.05, mode="moving")``.
    """
    words = _options.settings_words("rms", window, window_choice, mode, align, data,
                                    source_function, None, block_length)
    return _compute_rows(x, rate, stretches, offset, words, False)[0]


def noise(x, rate, window=0.02, mode="block", align="centred", offset=0.0, stretches=None,
          output="sd", *, window_choice=None, data="raw", source_function=None,
          block_length=32767):
    """The Noise of each channel of x: its spread about the local mean over a time window.

    output: "sd" (the standard deviation, in the units of x) or "power" (in squared units). The
    other arguments are those of ``rms``. Answers a float32 array of x's shape, bit for bit the
    channel ``modhost compute --function noise`` writes for the same samples and settings.
    """
    words = _options.settings_words("noise", window, window_choice, mode, align, data,
                                    source_function, output, block_length)
    return _compute_rows(x, rate, stretches, offset, words, False)[0]


def sample(x, rate, window=0.02, mode="block", offset=0.0, stretches=None, run_length=None, *,
           function="rms", output="sd", window_choice=None, data="raw", source_function=None,
           block_length=32767):
    """RMS or Noise of each channel of x computed by live sampling, as the host updates a
    channel while it records.

    Each stretch is sampled afresh, its samples handed to the function in runs of new samples
    through the host's circular buffers. run_length: new samples per run, 1 to 32767 (default:
    lengths that vary from 1 to 700, the same sequence every time). Windows during sampling end
    at the newest sample, so there is no align. function: "rms" or "noise"; output: Noise's
    "sd" or "power". The other arguments are those of ``rms``. Answers a float32 array of x's
    shape, bit for bit what ``modhost sample`` writes.
    """
    output_kind = output if function == "noise" else None
    words = _options.settings_words(function, window, window_choice, mode, None, data,
                                    source_function, output_kind, block_length)
    if run_length is not None:
        words.append(("run-length", _options.integer("run_length", run_length)))
    return _compute_rows(x, rate, stretches, offset, words, True)[0]


def read(path, channels=None, *, rate=None):
    """A recording file (CSV, EDF, EDF+, BDF, BDF+ including discontinuous files, WAV) as a
    Recording: its channels (label, unit, rate), its stretches with their onsets, one float32
    array per channel in each.

    channels: one channel or a list (numbers from 1 or labels); None reads every channel. Only
    the channels asked for are kept. rate: the sample rate of a CSV file, which carries none.
    A file that cannot be read raises RecordingError naming it and the problem.
    """
    names = [] if channels is None else _options.channel_list("channels", channels)
    csv_rate = 0.0 if rate is None else float(_options.number("rate", rate))
    return from_engine(_rmsnoise.read(_path(path), csv_rate, names))


def write(path, recording):
    """Writes a Recording to path in the format of its extension (.csv, .edf or .wav), under a
    temporary name that is renamed into place only once the file is complete. Answers notes on
    what the format could not hold exactly (EDF's 16-bit samples, for instance)."""
    if not isinstance(recording, Recording):
        raise TypeError(f"recording must be a rmsnoise.Recording, not {type(recording).__name__}")
    channels = [(_options.word("label", c.label), _options.word("unit", c.unit),
                 float(_options.number("rate", c.rate))) for c in recording.channels]
    stretches = []
    for stretch in recording.stretches:
        if len(stretch.samples) != len(channels):
            raise ValueError(f"a stretch holds {len(stretch.samples)} channels; the recording "
                             f"has {len(channels)}")
        samples = [np.ascontiguousarray(s, dtype=np.float32) for s in stretch.samples]
        if any(s.ndim != 1 for s in samples):
            raise ValueError("the samples of a channel in a stretch must be a 1-D array")
        stretches.append((float(_options.number("onset", stretch.onset)), samples))
    return _rmsnoise.write(_path(path), channels, stretches)


def compute(path, source=1, function="rms", window=0.02, mode="block", align=None,
            output_kind=None, *, window_choice=None, data="raw", source_function=None,
            channels=None, output=None, with_source=False, rate=None, block_length=32767,
            sampling=False, run_length=None):
    """What ``modhost compute`` (or, with sampling=True, ``modhost sample``) does with the
    same options: the recording read, RMS or Noise of each source computed, the outputs written.

    source: the source channel (a number from 1 or a label) or a list of them, one computed
    channel each. function: "rms" or "noise". window, window_choice, mode, data,
    source_function, block_length: as for ``rms``. align: "centred" (the default) or
    "trailing"; not for sampling. output_kind: Noise's "sd" (the default) or "power".
    channels: further channels to load beside the sources (a list, or "all" for every channel
    of the sources' rate). output: a file (.csv, .edf or .wav) or a list of them; all appear
    only once every one is complete. with_source: write the loaded channels beside the
    computed ones. rate: the sample rate of a CSV file. run_length: as for ``sample``.

    Answers the computed channels as a Recording; its notes say what was written.
    """
    words, sampling = _file_words(**locals())
    return from_engine(_rmsnoise.compute_file(words, sampling, True))


def _file_words(path, source, function, window, mode, align, output_kind, window_choice, data,
                source_function, channels, output, with_source, rate, block_length, sampling,
                run_length):
    """The option words of ``compute``'s arguments, and whether it samples."""
    words = _options.settings_words(function, window, window_choice, mode, align, data,
                                    source_function, output_kind, block_length)
    words.insert(0, ("input", _path(path)))
    words += [("source", s) for s in _options.channel_list("source", source)]
    if channels is not None:
        listed = channels if channels == "all" else ",".join(
            _options.channel_list("channels", channels))
        words.append(("channels", listed))
    if output is not None:
        outputs = [output] if isinstance(output, (str, bytes)) or hasattr(output, "__fspath__") \
            else list(output)
        words += [("output", _path(o)) for o in outputs]
    if with_source:
        words.append(("with-source", None))
    if rate is not None:
        words.append(("rate", _options.number("rate", rate)))
    if run_length is not None:
        words.append(("run-length", _options.integer("run_length", run_length)))
    return words, bool(sampling)


def _path(path):
    path = os.fspath(path)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    return path
