#!/usr/bin/python3
"""Times the module's benchmarks and the Python tools people use instead on the same samples,
in one run, and prints each case's samples per second and ratios.

Run with Debian's python3 (numpy, pandas, scipy, bottleneck) after building the native preset:
    bench/compare.py [build/native/bench/rmsnoise_bench]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import bottleneck
import numpy as np
import pandas as pd
from scipy.ndimage import uniform_filter1d

SAMPLES = 10_000_000
WINDOWS = (4, 100, 10000)


def rate(work, repeats=3):
    best = 0.0
    for _ in range(repeats):
        begin = time.perf_counter()
        work()
        best = max(best, SAMPLES / (time.perf_counter() - begin))
    return best


def numpy_cumsum_rms(x, n):
    c = np.concatenate(([0.0], np.cumsum(x.astype(np.float64) ** 2)))
    s = c[n:] - c[:-n]
    return np.sqrt(s / n).astype(np.float32)


def scipy_rms(x, n):
    return np.sqrt(uniform_filter1d(x.astype(np.float64) ** 2, size=n)).astype(np.float32)


def pandas_rms(x, n):
    return np.sqrt(pd.Series(x.astype(np.float64) ** 2).rolling(n, min_periods=1).mean())


def pandas_std(x, n):
    return pd.Series(x).rolling(n, min_periods=2).std(ddof=0)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/native/bench/rmsnoise_bench"
    x = np.random.default_rng(42).standard_normal(SAMPLES).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        x.tofile(f)
        path = f.name
    try:
        env = dict(os.environ, RMSNOISE_BENCH_SAMPLES=path)
        out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                             env=env, check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    module = {b["name"]: b["Msamples/s"] * 1e6 for b in json.loads(out)["benchmarks"]}

    print(f"{'case':52} {'Msamples/s':>11} {'vs loop':>8}")
    for b in json.loads(out)["benchmarks"]:
        print(f"{b['name']:52} {b['Msamples/s']:11.1f} {b.get('vs_loop', 0):8.2f}")
    print()
    print(f"{'tool (window)':40} {'Msamples/s':>11} {'module moving / tool':>22}")
    for n in WINDOWS:
        rms = module.get(f"RMSRecorded/window:{n}/block:0/real_time")
        noise = module.get(f"NoiseRecorded/window:{n}/block:0/kind:0/real_time")
        tools = [
            ("numpy cumulative-sum RMS", rate(lambda: numpy_cumsum_rms(x, n)), rms),
            ("scipy uniform_filter1d RMS", rate(lambda: scipy_rms(x, n)), rms),
            ("pandas rolling RMS", rate(lambda: pandas_rms(x, n), 1), rms),
            ("bottleneck move_std", rate(lambda: bottleneck.move_std(x, n, min_count=1)), noise),
            ("pandas rolling std", rate(lambda: pandas_std(x, n), 1), noise),
        ]
        for name, r, ours in tools:
            ratio = f"{ours / r:22.2f}" if ours else f"{'-':>22}"
            print(f"{name + f' ({n})':40} {r / 1e6:11.1f} {ratio}")


if __name__ == "__main__":
    main()
