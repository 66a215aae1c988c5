"""read, write and compute on recording files, as modhost reads, writes and computes them."""

import numpy as np
import pytest

import rmsnoise
from conftest import RATE, recording_of, run_modhost, same_bits


def test_written_recordings_read_back(signals, tmp_path):
    rows, starts = signals
    path = tmp_path / "back.csv"
    rmsnoise.write(path, recording_of(rows, starts, labels=["EMG", "Noise"]))
    back = rmsnoise.read(path, rate=RATE)
    assert [(c.label, c.unit, c.rate) for c in back.channels] == [("EMG", "mV", RATE),
                                                                   ("Noise", "mV", RATE)]
    assert back.stretch_starts() == starts
    assert same_bits(np.stack([back.samples(1), back.samples(2)]), rows)
    # Only the channels asked for, by label or by number, in the order asked.
    chosen = rmsnoise.read(path, ["Noise", 1], rate=RATE)
    assert [c.label for c in chosen.channels] == ["Noise", "EMG"]
    assert same_bits(chosen.samples("Noise"), rows[1])
    with pytest.raises(ValueError, match='no channel labelled "ECG"'):
        rmsnoise.read(path, "ECG", rate=RATE)


def test_a_failed_write_leaves_nothing(signals, tmp_path):
    rows, starts = signals
    with pytest.raises(ValueError, match="unknown output format"):
        rmsnoise.write(tmp_path / "x.mat", recording_of(rows, starts))
    with pytest.raises(rmsnoise.RecordingError) as raised:
        rmsnoise.write(tmp_path / "missing" / "x.csv", recording_of(rows, starts))
    assert raised.value.filename == str(tmp_path / "missing" / "x.csv")
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("command, extra, keywords", [
    ("compute", [], {}),
    ("compute",
     ["--function", "noise", "--mode", "moving", "--output-kind", "power", "--with-source"],
     dict(function="noise", mode="moving", output_kind="power", with_source=True)),
    ("sample", ["--mode", "moving", "--run-length", "64"],
     dict(mode="moving", sampling=True, run_length=64)),
])
def test_compute_writes_what_modhost_writes(signals_csv, tmp_path, command, extra, keywords):
    ours = [tmp_path / "ours.csv", tmp_path / "ours.edf"]
    theirs = [tmp_path / "theirs.csv", tmp_path / "theirs.edf"]
    run_modhost(command, signals_csv, "--rate", RATE, "--source", 2, "--window", 0.05, *extra,
                "--output", theirs[0], "--output", theirs[1])
    computed = rmsnoise.compute(signals_csv, source=2, window=0.05, rate=RATE, output=ours,
                                **keywords)
    for mine, reference in zip(ours, theirs):
        assert mine.read_bytes() == reference.read_bytes()
    assert computed.channels[0].label.endswith("of ch2")
    assert same_bits(computed.samples(1), rmsnoise.read(theirs[0], rate=RATE).samples(
        computed.channels[0].label))
    assert any(note.startswith("wrote") for note in computed.notes)


def test_compute_on_a_bdf_or_edf_file_matches_the_arrays(tmp_path):
    import os

    demo = os.path.join(os.environ["RMSNOISE_SOURCE_DIR"], "data", "demo.edf")
    recording = rmsnoise.read(demo)
    computed = rmsnoise.compute(demo, source=["EMG", 3], function="noise", window=0.1,
                                mode="moving", align="trailing")
    rows = np.stack([recording.samples("EMG"), recording.samples(3)])
    expected = rmsnoise.noise(rows, recording.channels[0].rate, window=0.1, mode="moving",
                              align="trailing", stretches=recording.stretch_starts())
    assert same_bits(np.stack([computed.samples(1), computed.samples(2)]), expected)
    assert [s.onset for s in computed.stretches] == [s.onset for s in recording.stretches]
