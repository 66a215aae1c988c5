"""RMS and Noise of MNE Raw channels that respect gaps, and EDF+D/BDF+D files read with their
gaps annotated.

MNE marks a gap as an annotation: ``BAD_ACQ_SKIP`` over samples that were never recorded, and
the zero-length ``EDGE boundary``/``BAD boundary`` marks where two recordings were joined. Here
the samples between those marks are the stretches of contiguous data, and no window of RMS or
Noise crosses from one into the next.
"""

import datetime
import warnings

import mne
import numpy as np

from . import _compute_rows, _options
from . import read as _read

__all__ = ["compute", "read_raw", "stretches_of"]

SKIP = "BAD_ACQ_SKIP"
BOUNDARIES = ("EDGE boundary", "BAD boundary")


def read_raw(path, channels=None, *, rate=None):
    """An EDF, EDF+ (also discontinuous, EDF+D), BDF, BDF+, CSV or WAV file as an
    ``mne.io.RawArray`` whose gaps are annotated, not silently joined.

    Each stretch of the file lies at its onset: the samples of a gap between two stretches are
    zeros annotated ``BAD_ACQ_SKIP``; stretches that meet without a gap are marked with
    ``EDGE boundary`` and ``BAD boundary`` where they meet. The values are those of the file in
    its own units (channel type ``misc``), so that ``compute`` on them gives modhost's bits.

    channels: one channel or a list (numbers from 1 or labels); None reads every channel of
    the first channel's rate (MNE holds one rate), with a warning naming any left out.
    rate: the sample rate of a CSV file.
    """
    recording = _read(path, channels, rate=rate)
    if not recording.channels:
        raise ValueError(f"{path}: the recording has no channels")
    sfreq = recording.channels[0].rate
    keep = [i for i, c in enumerate(recording.channels) if c.rate == sfreq]
    left_out = [c for c in recording.channels if c.rate != sfreq]
    rates = ", ".join(f"{c.label} {c.rate:g} Hz" for c in recording.channels)
    if left_out and channels is not None:
        raise ValueError(f"the chosen channels differ in sample rate ({rates}); a Raw holds one")
    if left_out:
        warnings.warn(f"channels of another rate than the first are left out ({rates})")

    origin = recording.stretches[0].onset if recording.stretches else 0.0
    placed = []  # (first sample, samples of the kept channels)
    end = 0
    for stretch in recording.stretches:
        first = max(end, int(round((stretch.onset - origin) * sfreq)))
        samples = [stretch.samples[i] for i in keep]
        placed.append((first, samples))
        end = first + len(samples[0])
    data = np.zeros((len(keep), end))
    onsets, durations, descriptions = [], [], []
    previous_end = None
    for first, samples in placed:
        for row, channel in enumerate(samples):
            data[row, first:first + len(channel)] = channel
        if previous_end is not None:
            if first > previous_end:
                onsets.append(previous_end / sfreq)
                durations.append((first - previous_end) / sfreq)
                descriptions.append(SKIP)
            else:
                onsets += [first / sfreq] * 2
                durations += [0.0, 0.0]
                descriptions += list(BOUNDARIES)
        previous_end = first + len(samples[0])

    info = mne.create_info([recording.channels[i].label for i in keep], sfreq, "misc")
    raw = mne.io.RawArray(data, info, verbose="error")
    start = _start_of(recording.identity)
    if start is not None:
        raw.set_meas_date(start + datetime.timedelta(seconds=origin))
    raw.set_annotations(mne.Annotations(onsets, durations, descriptions,
                                        orig_time=raw.info["meas_date"]))
    return raw


def _start_of(identity):
    """The recording's start from its dd.mm.yy and hh.mm.ss, as EDF gives them, or None."""
    date, time = identity.get("start_date", ""), identity.get("start_time", "")
    try:
        day, month, year = (int(p) for p in date.split("."))
        hour, minute, second = (int(p) for p in time.split("."))
        # EDF's two-digit years: 85 to 99 are 1985 to 1999, the rest 2000 to 2084.
        year += 1900 if year >= 85 else 2000
        return datetime.datetime(year, month, day, hour, minute, second,
                                 tzinfo=datetime.timezone.utc)
    except ValueError:
        return None


def stretches_of(raw):
    """The stretches of contiguous data of a Raw: (first, end) sample pairs, end excluded, of the
    samples outside every ``BAD_ACQ_SKIP``, cut where a boundary mark lies."""
    n = raw.n_times
    sfreq = raw.info["sfreq"]
    recorded = np.ones(n, bool)
    cuts = set()
    for annotation in raw.annotations:
        first = int(round((annotation["onset"] - raw.first_time) * sfreq))
        description = annotation["description"]
        if description.startswith(SKIP):
            last = first + int(round(annotation["duration"] * sfreq))
            recorded[max(first, 0):max(min(last, n), 0)] = False
        elif description in BOUNDARIES and 0 < first < n:
            cuts.add(first)
    edges = np.flatnonzero(np.diff(np.concatenate(([0], recorded.astype(np.int8), [0]))))
    stretches = []
    for first, end in zip(edges[::2], edges[1::2]):
        inner = sorted(c for c in cuts if first < c < end)
        bounds = [int(first)] + inner + [int(end)]
        stretches += list(zip(bounds[:-1], bounds[1:]))
    return stretches


def _pick_indices(raw, picks):
    if isinstance(picks, (str, int, np.integer)):
        picks = [picks]
    indices = []
    for pick in picks:
        if isinstance(pick, str):
            if pick not in raw.ch_names:
                raise ValueError(f"the raw has no channel named \"{pick}\"")
            indices.append(raw.ch_names.index(pick))
        elif isinstance(pick, (int, np.integer)) and not isinstance(pick, bool):
            if not 0 <= pick < len(raw.ch_names):
                raise ValueError(f"channel index {pick} is not in the raw, which has "
                                 f"{len(raw.ch_names)} channels")
            indices.append(int(pick))
        else:
            raise TypeError(f"picks are channel names or indices, not {type(pick).__name__}")
    return indices


def compute(raw, picks, function="rms", window=0.02, mode="block", align="centred", output="sd",
            offset=0.0, *, window_choice=None, block_length=32767):
    """RMS or Noise of the picked channels of an MNE Raw, as an ``mne.io.RawArray`` of the
    computed channels ("RMS of EMG", "Noise of EMG"), on the raw's times, with its annotations.

    The stretches come from the raw's gap annotations (``BAD_ACQ_SKIP`` and the boundary marks;
    see ``stretches_of``): no window crosses a gap, and samples inside a skip are not computed
    (they are 0 in the result). picks: channel names or indices. function: "rms" or "noise";
    output: Noise's "sd" or "power". The other arguments are those of ``rmsnoise.rms``. The
    values are computed in the raw's own units; a computed channel has the type of its source,
    except Noise power, which is ``misc`` (squared units).
    """
    indices = _pick_indices(raw, picks)
    if function not in ("rms", "noise"):
        raise ValueError(f"--function is rms or noise, not \"{function}\"")
    stretches = stretches_of(raw)
    if not stretches:
        raise ValueError("the chosen channels hold no samples")
    data = raw.get_data(picks=indices)
    recorded = np.concatenate([data[:, first:end] for first, end in stretches], axis=1)
    starts = list(np.cumsum([0] + [end - first for first, end in stretches[:-1]]))
    words = _options.settings_words(function, window, window_choice, mode, align, "raw", None,
                                    output if function == "noise" else None, block_length)
    values, titles = _compute_rows(recorded, raw.info["sfreq"], starts, offset, words, False,
                                   [raw.ch_names[i] for i in indices])
    result = np.zeros((len(indices), raw.n_times))
    at = 0
    for first, end in stretches:
        result[:, first:end] = values[:, at:at + end - first]
        at += end - first
    types = raw.get_channel_types(picks=indices)
    if function == "noise" and output == "power":
        types = ["misc"] * len(indices)
    info = mne.create_info(titles, raw.info["sfreq"], types)
    computed = mne.io.RawArray(result, info, first_samp=raw.first_samp, verbose="error")
    computed.set_meas_date(raw.info["meas_date"])
    computed.set_annotations(raw.annotations.copy())
    return computed
