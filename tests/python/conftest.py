"""Shared pieces of the Python tests: modhost of the same build as the reference, and small
recordings written for it."""

import os
import subprocess

import numpy as np
import pytest

import rmsnoise

MODHOST = os.environ["MODHOST"]
SOURCE_DIR = os.environ["RMSNOISE_SOURCE_DIR"]
RATE = 1000.0


def run_modhost(*args, check=True):
    """modhost with these arguments; its completed process."""
    done = subprocess.run([MODHOST, *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"modhost {' '.join(map(str, args))} failed: {done.stderr}")
    return done


def same_bits(a, b):
    a = np.asarray(a, dtype=np.float32)
    b = np.asarray(b, dtype=np.float32)
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def recording_of(rows, starts, rate=RATE, labels=None):
    """A Recording of the rows (channels x samples), cut into stretches at starts."""
    labels = labels or [f"ch{i + 1}" for i in range(len(rows))]
    bounds = list(starts) + [rows.shape[1]]
    stretches = [rmsnoise.Stretch(b / rate, [r[b:e].astype(np.float32) for r in rows])
                 for b, e in zip(bounds[:-1], bounds[1:])]
    return rmsnoise.Recording([rmsnoise.Channel(l, "mV", rate) for l in labels], stretches)


@pytest.fixture(scope="session")
def signals():
    """Two channels of three stretches, one shorter than the longer windows, with a step and an
    offset so that windows see changing levels."""
    rng = np.random.default_rng(7)
    n = 3737
    rows = rng.normal(size=(2, n)).astype(np.float32)
    rows[0, 2000:] += 3.0
    rows[1] *= 0.01
    rows[1] += 1.5
    return rows, [0, 1500, 1537]


@pytest.fixture(scope="session")
def signals_csv(signals, tmp_path_factory):
    rows, starts = signals
    path = tmp_path_factory.mktemp("signals") / "signals.csv"
    rmsnoise.write(path, recording_of(rows, starts))
    return path


def modhost_channels(command, csv, options, tmp_path, sources=(1, 2)):
    """The channels modhost writes for the recording, each stretch joined, as float32 rows."""
    out = tmp_path / f"{command}.csv"
    source_args = [a for s in sources for a in ("--source", s)]
    run_modhost(command, csv, "--rate", RATE, *source_args, *options, "--output", out)
    written = rmsnoise.read(out, rate=RATE)
    return np.stack([written.samples(i + 1) for i in range(len(written.channels))])
