"""MNE Raw objects: gaps read as annotations, and computed channels that respect them."""

import os

import mne
import numpy as np
import pytest

import rmsnoise
import rmsnoise.mne
from conftest import run_modhost, same_bits

DEMO = os.path.join(os.environ["RMSNOISE_SOURCE_DIR"], "data", "demo.edf")


def test_read_raw_annotates_the_gap_of_a_discontinuous_edf():
    recording = rmsnoise.read(DEMO)
    raw = rmsnoise.mne.read_raw(DEMO)
    rate = recording.channels[0].rate
    (first, second) = recording.stretches
    gap_start = first.onset + len(first.samples[0]) / rate
    skips = [a for a in raw.annotations if a["description"] == "BAD_ACQ_SKIP"]
    assert len(skips) == 1
    assert skips[0]["onset"] == pytest.approx(gap_start)
    assert skips[0]["duration"] == pytest.approx(second.onset - gap_start)
    at = int(round(second.onset * rate))
    data = raw.get_data()
    assert same_bits(data[0, :len(first.samples[0])], first.samples[0])
    assert same_bits(data[2, at:], second.samples[2])
    assert rmsnoise.mne.stretches_of(raw) == [(0, len(first.samples[0])),
                                              (at, at + len(second.samples[0]))]


@pytest.mark.parametrize("function, options", [
    ("rms", ["--mode", "moving", "--window", 0.5]),
    ("noise", ["--mode", "block", "--window", 0.2, "--output-kind", "power"]),
])
def test_compute_on_read_raw_equals_modhost_compute(tmp_path, function, options):
    out = tmp_path / "modhost.csv"
    run_modhost("compute", DEMO, "--function", function, "--source", "EMG", "--source", "Noise",
                *options, "--output", out)
    expected = rmsnoise.read(out, rate=1000.0)
    keywords = dict(zip([o.lstrip("-").replace("-kind", "") for o in options[::2]], options[1::2]))
    raw = rmsnoise.mne.read_raw(DEMO)
    computed = rmsnoise.mne.compute(raw, ["EMG", "Noise"], function=function, **keywords)
    assert computed.ch_names == [c.label for c in expected.channels]
    data = computed.get_data()
    for (first, end), stretch in zip(rmsnoise.mne.stretches_of(raw), expected.stretches):
        assert same_bits(data[:, first:end], np.stack(stretch.samples))
    assert (data[:, 8000:10000] == 0).all()
    assert computed.annotations.description.tolist() == raw.annotations.description.tolist()


def test_boundaries_of_joined_raws_cut_the_stretches():
    rng = np.random.default_rng(5)
    parts = [rng.normal(size=(1, n)).astype(np.float32) for n in (700, 450)]
    info = mne.create_info(["a"], 500.0, "eeg")
    raw = mne.concatenate_raws([mne.io.RawArray(p.astype(np.float64), info.copy(),
                                                verbose="error") for p in parts])
    computed = rmsnoise.mne.compute(raw, "a", window=0.1, mode="moving")
    expected = rmsnoise.rms(np.concatenate(parts, axis=1), 500.0, window=0.1, mode="moving",
                            stretches=[0, 700])
    assert same_bits(computed.get_data()[0], expected[0])
    assert computed.get_channel_types() == ["eeg"]
