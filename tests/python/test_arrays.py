"""rms, noise and sample on numpy arrays give modhost's bits, whatever the array's layout."""

import numpy as np
import pytest

import rmsnoise
from conftest import RATE, modhost_channels, same_bits

# (function, mode, align, window in seconds, noise output)
RECORDED = [
    ("rms", "moving", "centred", 0.05, None),
    ("rms", "moving", "trailing", 0.05, None),
    ("rms", "block", "centred", 0.1, None),
    ("rms", "block", "trailing", 0.02, None),
    ("noise", "moving", "centred", 0.1, "sd"),
    ("noise", "moving", "trailing", 0.02, "power"),
    ("noise", "block", "centred", 0.05, "power"),
    ("noise", "block", "trailing", 0.1, "sd"),
]


@pytest.mark.parametrize("function, mode, align, window, output", RECORDED)
def test_recorded_equals_modhost_compute(signals, signals_csv, tmp_path, function, mode, align,
                                         window, output):
    rows, starts = signals
    options = ["--function", function, "--mode", mode, "--align", align, "--window", window]
    if output:
        options += ["--output-kind", output]
    expected = modhost_channels("compute", signals_csv, options, tmp_path)
    compute = rmsnoise.rms if function == "rms" else rmsnoise.noise
    extra = {"output": output} if output else {}
    got = compute(rows, RATE, window=window, mode=mode, align=align, stretches=starts, **extra)
    assert got.dtype == np.float32
    assert same_bits(got, expected)


# (function, mode, window, noise output, run length)
SAMPLED = [
    ("rms", "moving", 0.05, None, None),
    ("rms", "block", 0.02, None, 7),
    ("noise", "moving", 0.1, "power", 300),
    ("noise", "block", 0.05, "sd", None),
]


@pytest.mark.parametrize("function, mode, window, output, run_length", SAMPLED)
def test_sampling_equals_modhost_sample(signals, signals_csv, tmp_path, function, mode, window,
                                        output, run_length):
    rows, starts = signals
    options = ["--function", function, "--mode", mode, "--window", window]
    if output:
        options += ["--output-kind", output]
    if run_length:
        options += ["--run-length", run_length]
    expected = modhost_channels("sample", signals_csv, options, tmp_path)
    got = rmsnoise.sample(rows, RATE, window=window, mode=mode, stretches=starts,
                          run_length=run_length, function=function, output=output or "sd")
    assert same_bits(got, expected)


def test_layouts_give_the_same_bits(signals):
    rows, starts = signals
    settings = dict(window=0.05, mode="moving", stretches=starts)
    expected = rmsnoise.rms(rows, RATE, **settings)
    # One channel alone, as a 1-D array.
    assert same_bits(rmsnoise.rms(rows[1], RATE, **settings), expected[1])
    # float64 samples are taken as the float32 they round to.
    assert same_bits(rmsnoise.rms(rows.astype(np.float64), RATE, **settings), expected)
    # Views that are not contiguous: every other column of a wider array, rows reversed.
    wide = np.zeros((2, 2 * rows.shape[1]), np.float32)
    wide[:, ::2] = rows
    assert same_bits(rmsnoise.rms(wide[:, ::2], RATE, **settings), expected)
    assert same_bits(rmsnoise.rms(rows[::-1], RATE, **settings), expected[::-1])
    # More channels than one document holds are computed in turns, each as if alone.
    many = np.concatenate([rows] * 10)
    assert same_bits(rmsnoise.rms(many, RATE, **settings), np.concatenate([expected] * 10))


def test_no_window_crosses_a_stretch(signals):
    rows, starts = signals
    whole = rmsnoise.noise(rows, RATE, window=0.1, mode="moving", stretches=starts)
    for first, end in zip(starts, starts[1:] + [rows.shape[1]]):
        alone = rmsnoise.noise(rows[:, first:end], RATE, window=0.1, mode="moving")
        assert same_bits(whole[:, first:end], alone)


def test_offset_is_that_of_the_shown_values(signals):
    rows, _ = signals
    offsets = [-2.0, 0.5]
    got = rmsnoise.rms(rows, RATE, window=0.05, mode="moving", offset=offsets)
    shifted = rows.astype(np.float64) + np.array(offsets)[:, None]
    expected = rmsnoise.rms(shifted, RATE, window=0.05, mode="moving")
    np.testing.assert_allclose(got, expected, rtol=2e-6, atol=2e-6)
    assert not np.allclose(got, rmsnoise.rms(rows, RATE, window=0.05, mode="moving"))


def test_help_describes_every_public_function():
    for function in (rmsnoise.rms, rmsnoise.noise, rmsnoise.sample, rmsnoise.read,
                     rmsnoise.write, rmsnoise.compute, rmsnoise.mne.compute,
                     rmsnoise.mne.read_raw, rmsnoise.dask.compute_many):
        assert function.__doc__ and len(function.__doc__.split()) > 20, function.__name__
