#!/usr/bin/env python3
"""The Python package against what people use instead, run once (not a test):

- rmsnoise.rms on 10 M float32 samples, moving windows of 4, 100 and 10000 samples, against
  numpy's cumulative-sum RMS and pandas' rolling RMS (targets: 3x numpy, 5x pandas), and the
  memory the call takes beyond its input and output, in copies of the input (target: at most
  one, none for float32 C-contiguous input);
- rmsnoise.dask.compute_many over 16 one-hour recordings on a LocalCluster of 8 worker
  processes against one worker (target: 5x).

Usage: PYTHONPATH=build/native/python /usr/bin/python3 bench/python_bench.py [--skip-dask]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

RATE = 1000.0
N = 10_000_000


def best_of(runs, work):
    times = []
    for _ in range(runs):
        began = time.perf_counter()
        work()
        times.append(time.perf_counter() - began)
    return min(times)


def numpy_rms(x, w):
    c = np.concatenate(([0.0], np.cumsum(x.astype(np.float64) ** 2)))
    out = np.empty(len(x))
    out[w - 1:] = c[w:] - c[:-w]
    out[:w - 1] = c[1:w]
    counts = np.minimum(np.arange(1, len(x) + 1), w)
    return np.sqrt(out / counts).astype(np.float32)


def pandas_rms(x, w):
    import pandas as pd

    return np.sqrt(pd.Series(x.astype(np.float64) ** 2).rolling(w, min_periods=1).mean()
                   .to_numpy()).astype(np.float32)


def kernels():
    import rmsnoise

    x = np.random.default_rng(1).normal(size=N).astype(np.float32)
    print(f"rmsnoise.rms, moving, trailing, on {N / 1e6:.0f} M float32 samples (best of 3):")
    for w in (4, 100, 10000):
        ours = best_of(3, lambda: rmsnoise.rms(x, RATE, window=w / RATE, mode="moving",
                                              align="trailing"))
        cumsum = best_of(3, lambda: numpy_rms(x, w))
        rolling = best_of(3, lambda: pandas_rms(x, w))
        print(f"  window {w:5d}: rmsnoise {ours:.3f} s, numpy cumsum {cumsum:.3f} s "
              f"({cumsum / ours:.1f}x), pandas rolling {rolling:.3f} s ({rolling / ours:.1f}x)")


def copies(dtype, contiguous):
    """Memory that one rms call holds at its peak beyond its input and output, in copies of the
    input, measured in a fresh process (the peak is reset just before the call)."""
    code = f"""
import numpy as np, rmsnoise
def kb(field):
    for line in open("/proc/self/status"):
        if line.startswith(field):
            return int(line.split()[1])
x = np.ones({2 * N if not contiguous else N}, np.{dtype})
x = x if {contiguous} else x[::2]
rmsnoise.rms(x[:1000], 1000.0)
before = kb("VmRSS:")
open("/proc/self/clear_refs", "w").write("5")
rmsnoise.rms(x, 1000.0, window=0.1, mode="moving")
print((kb("VmHWM:") - before) * 1024)
"""
    grown = int(subprocess.check_output([sys.executable, "-c", code])) - N * 4
    return grown / (N * np.dtype(dtype).itemsize)


def memory():
    print("memory of one rms call beyond its input and output, in copies of the input:")
    for dtype, contiguous in (("float32", True), ("float64", True), ("float32", False)):
        layout = "C-contiguous" if contiguous else "every other sample"
        print(f"  {dtype} {layout}: {copies(dtype, contiguous):.2f}")


def studies(directory):
    import rmsnoise

    rng = np.random.default_rng(2)
    paths = []
    for i in range(16):
        path = os.path.join(directory, f"hour{i:02d}.edf")
        samples = [rng.normal(size=3_600_000).astype(np.float32) for _ in range(2)]
        rmsnoise.write(path, rmsnoise.Recording(
            [rmsnoise.Channel(f"ch{c + 1}", "uV", RATE) for c in range(2)],
            [rmsnoise.Stretch(0.0, samples)]))
        paths.append(path)
    return paths


def dask():
    from distributed import Client, LocalCluster

    import rmsnoise.dask

    with tempfile.TemporaryDirectory() as directory:
        paths = studies(directory)
        print("compute_many over 16 one-hour recordings (2 channels at 1000 Hz, EDF), RMS moving "
              "0.1 s:")
        seconds = {}
        for workers in (1, 8):
            with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                began = time.perf_counter()
                table = rmsnoise.dask.compute_many(paths, os.path.join(directory, "out"), client,
                                                   source=[1, 2], mode="moving", window=0.1)
                seconds[workers] = time.perf_counter() - began
            assert table["error"].isna().all(), table["error"]
            print(f"  {workers} worker(s): {seconds[workers]:.1f} s")
        print(f"  8 workers are {seconds[1] / seconds[8]:.1f}x one")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--skip-dask", action="store_true")
    args = parser.parse_args()
    kernels()
    memory()
    if not args.skip_dask:
        dask()


if __name__ == "__main__":
    main()
