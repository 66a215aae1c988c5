#!/usr/bin/python3
"""Times the module's benchmarks and the Python tools people use instead on the same samples,
and prints each case's samples per second and ratios, then the Noise targets.

The machine may be shared and its load may change while this runs, so the work is done in
passes: each pass runs every benchmark once and then times every tool. Rates are the medians
over the passes, and each ratio is the median of the ratios taken within one pass.

Run with Debian's python3 (numpy, pandas, scipy, bottleneck) after building the native preset:
    bench/compare.py [build/native/bench/rmsnoise_bench] [passes]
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


def rate(work):
    begin = time.perf_counter()
    work()
    return SAMPLES / (time.perf_counter() - begin)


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


# (name, function, the module benchmark it is set against)
TOOLS = [
    ("numpy cumulative-sum RMS", numpy_cumsum_rms, "RMSRecorded/window:{n}/block:0/real_time"),
    ("scipy uniform_filter1d RMS", scipy_rms, "RMSRecorded/window:{n}/block:0/real_time"),
    ("pandas rolling RMS", pandas_rms, "RMSRecorded/window:{n}/block:0/real_time"),
    ("bottleneck move_std", lambda x, n: bottleneck.move_std(x, n, min_count=1),
     "NoiseRecorded/window:{n}/block:0/kind:0/real_time"),
    ("pandas rolling std", pandas_std, "NoiseRecorded/window:{n}/block:0/kind:0/real_time"),
]


def run_benchmarks(binary, path):
    """Samples per second and ratio to the plain loop of each benchmark, by name."""
    env = dict(os.environ, RMSNOISE_BENCH_SAMPLES=path)
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         env=env, check=True, capture_output=True, text=True).stdout
    return {b["name"]: (b["Msamples/s"] * 1e6, b.get("vs_loop", 0.0))
            for b in json.loads(out)["benchmarks"]}


def one_pass(binary, path, x):
    module = run_benchmarks(binary, path)
    tools = {(name, n): rate(lambda: work(x, n)) for n in WINDOWS for name, work, _ in TOOLS}
    return module, tools


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/native/bench/rmsnoise_bench"
    passes = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    x = np.random.default_rng(42).standard_normal(SAMPLES).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        x.tofile(f)
        path = f.name
    try:
        runs = [one_pass(binary, path, x) for _ in range(passes)]
    finally:
        os.unlink(path)

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    def ours(name):
        return median(module.get(name, (None,))[0] for module, _ in runs)

    def ratio(name, other):
        """The median over the passes of benchmark name's rate over other(pass)."""
        return median(module[name][0] / other(module, tools) if name in module else None
                      for module, tools in runs)

    print(f"medians of {passes} passes")
    print(f"{'case':52} {'Msamples/s':>11} {'vs loop':>8}")
    for name in runs[0][0]:
        print(f"{name:52} {ours(name) / 1e6:11.1f} "
              f"{median(module[name][1] for module, _ in runs):8.2f}")
    print("(vs loop: moving windows against the plain moving loop, block mode against two plain"
          " passes over each window, both timed in the same process)")
    print()

    print(f"{'tool (window)':40} {'Msamples/s':>11} {'module / tool':>14}")
    for n in WINDOWS:
        for name, _, against in TOOLS:
            mine = against.format(n=n)
            tool_rate = median(tools[(name, n)] for _, tools in runs)
            r = ratio(mine, lambda module, tools: tools[(name, n)])
            shown = f"{r:14.2f}" if r is not None else f"{'-':>14}"
            print(f"{name + f' ({n})':40} {tool_rate / 1e6:11.1f} {shown}")
    print()

    print("Noise targets")
    for kind in (0, 1):
        moving = "NoiseRecorded/window:{n}/block:0/kind:" + str(kind) + "/real_time"
        block = "NoiseRecorded/window:{n}/block:1/kind:" + str(kind) + "/real_time"
        for n in WINDOWS:
            m, b = moving.format(n=n), block.format(n=n)
            if m not in runs[0][0] or b not in runs[0][0]:
                continue
            loop = median(module[m][1] for module, _ in runs)
            move_std = ratio(m, lambda module, tools: tools[("bottleneck move_std", n)])
            two_passes = median(module[b][1] for module, _ in runs)
            print(f"  kind {kind}, window {n:5}: moving {loop:.2f}x the loop (>= 0.8),"
                  f" {move_std:.2f}x move_std (>= 1); block {two_passes:.2f}x two passes (>= 0.8)")
        short, long = moving.format(n=4), moving.format(n=10000)
        if short in runs[0][0] and long in runs[0][0]:
            cost = ratio(short, lambda module, tools: module[long][0])
            print(f"  kind {kind}: moving cost per sample, window 10000 against 4: {cost:.2f}"
                  " (<= 1.2)")


if __name__ == "__main__":
    main()
