#!/usr/bin/python3
"""Times the module's benchmarks and the Python tools people use instead on the same samples,
in one run, and prints each case's samples per second and ratios, then the Noise targets.

The machine may be shared: every figure is the median of several repetitions.

Run with Debian's python3 (numpy, pandas, scipy, bottleneck) after building the native preset:
    bench/compare.py [build/native/bench/rmsnoise_bench] [repetitions]
"""
import json
import os
import statistics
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


def rate(work, repeats):
    rates = []
    for _ in range(repeats):
        begin = time.perf_counter()
        work()
        rates.append(SAMPLES / (time.perf_counter() - begin))
    return statistics.median(rates)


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


def run_benchmarks(binary, x, repetitions):
    """The median of each benchmark's counters, by benchmark name."""
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        x.tofile(f)
        path = f.name
    try:
        env = dict(os.environ, RMSNOISE_BENCH_SAMPLES=path)
        out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.5",
                              f"--benchmark_repetitions={repetitions}",
                              "--benchmark_report_aggregates_only=true"],
                             env=env, check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name", "median") == "median":
            medians[b.get("run_name", b["name"])] = b
    return medians


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/native/bench/rmsnoise_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    x = np.random.default_rng(42).standard_normal(SAMPLES).astype(np.float32)
    module = run_benchmarks(binary, x, repetitions)

    print(f"medians of {repetitions} repetitions")
    print(f"{'case':52} {'Msamples/s':>11} {'vs loop':>8}")
    for name, b in module.items():
        print(f"{name:52} {b['Msamples/s']:11.1f} {b.get('vs_loop', 0):8.2f}")
    print("(vs loop: moving windows against the plain moving loop, block mode against two plain"
          " passes over each window)")
    print()

    def ours(name):
        b = module.get(name)
        return b["Msamples/s"] * 1e6 if b else None

    print(f"{'tool (window)':40} {'Msamples/s':>11} {'module moving / tool':>22}")
    move_std = {}
    for n in WINDOWS:
        rms = ours(f"RMSRecorded/window:{n}/block:0/real_time")
        noise = ours(f"NoiseRecorded/window:{n}/block:0/kind:0/real_time")
        move_std[n] = rate(lambda: bottleneck.move_std(x, n, min_count=1), repetitions)
        tools = [
            ("numpy cumulative-sum RMS", rate(lambda: numpy_cumsum_rms(x, n), repetitions), rms),
            ("scipy uniform_filter1d RMS", rate(lambda: scipy_rms(x, n), repetitions), rms),
            ("pandas rolling RMS", rate(lambda: pandas_rms(x, n), 1), rms),
            ("bottleneck move_std", move_std[n], noise),
            ("pandas rolling std", rate(lambda: pandas_std(x, n), 1), noise),
        ]
        for name, r, mine in tools:
            ratio = f"{mine / r:22.2f}" if mine else f"{'-':>22}"
            print(f"{name + f' ({n})':40} {r / 1e6:11.1f} {ratio}")
    print()

    print("Noise targets")
    for kind in (0, 1):
        for n in WINDOWS:
            moving = module.get(f"NoiseRecorded/window:{n}/block:0/kind:{kind}/real_time")
            block = module.get(f"NoiseRecorded/window:{n}/block:1/kind:{kind}/real_time")
            if not moving or not block:
                continue
            print(f"  kind {kind}, window {n:5}: moving {moving['vs_loop']:.2f}x the loop"
                  f" (>= 0.8), {moving['Msamples/s'] * 1e6 / move_std[n]:.2f}x move_std (>= 1);"
                  f" block {block['vs_loop']:.2f}x two passes (>= 0.5)")
        short = ours(f"NoiseRecorded/window:4/block:0/kind:{kind}/real_time")
        long = ours(f"NoiseRecorded/window:10000/block:0/kind:{kind}/real_time")
        if short and long:
            print(f"  kind {kind}: moving cost per sample, window 10000 against 4:"
                  f" {short / long:.2f} (<= 1.2)")


if __name__ == "__main__":
    main()
