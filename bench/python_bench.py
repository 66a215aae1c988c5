#!/usr/bin/env python3
"""The Python package against what people use instead, run once (not a test):

- rmsnoise.rms on 10 M float32 samples, moving windows of 4, 100 and 10000 samples, against
  numpy's cumulative-sum RMS and pandas' rolling RMS (targets: 3x numpy, 5x pandas), and the
  memory the call takes beyond its input and output, in copies of the input (target: at most
  one, none for float32 C-contiguous input);
- rmsnoise.dask.compute_many over 16 one-hour recordings on a LocalCluster of 8 worker
  processes against one worker (target: 5x on a warmed cluster), beside the first call on a
  started cluster and a call without a client, which starts and closes a cluster of its own.

Usage: PYTHONPATH=build/native/python /usr/bin/python3 bench/python_bench.py
       [--skip-dask | --only-dask]
"""

import argparse
import os
import statistics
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


def seconds_of(work):
    began = time.perf_counter()
    result = work()
    return time.perf_counter() - began, result


def dask_round(paths, output_dir, workers):
    """compute_many with workers worker processes: the seconds of a call without a client (it
    starts its cluster and closes it), of a first call on a LocalCluster started beforehand
    (each worker imports rmsnoise and loads the module) and of a second call on it, the median
    task and how busy the workers were in the second call (their tasks' seconds over workers
    x its seconds)."""
    from distributed import Client, LocalCluster

    import rmsnoise.dask

    def call(**cluster):
        table = rmsnoise.dask.compute_many(paths, output_dir, **cluster, source=[1, 2],
                                           mode="moving", window=0.1)
        assert table["error"].isna().all(), table["error"]
        return table

    cold, _ = seconds_of(lambda: call(workers=workers))
    with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        first, _ = seconds_of(lambda: call(client=client))
        warm, table = seconds_of(lambda: call(client=client))
    return {"cold": cold, "first": first, "warm": warm, "task": table["seconds"].median(),
            "busy": table["seconds"].sum() / (workers * warm)}


def pool_round(paths, output_dir, workers):
    """The same tasks on a plain process pool, without Dask: the seconds of a second call and
    its median task, what the machine gives for workers processes computing at once."""
    import concurrent.futures
    import multiprocessing

    import rmsnoise.dask

    outputs = [rmsnoise.dask.output_path(p, output_dir) for p in paths]
    settings = dict(source=[1, 2], mode="moving", window=0.1)
    context = multiprocessing.get_context("forkserver")
    with concurrent.futures.ProcessPoolExecutor(workers, mp_context=context) as pool:
        list(pool.map(rmsnoise.dask.compute_one, paths, outputs, [settings] * len(paths)))
        warm, rows = seconds_of(lambda: list(pool.map(
            rmsnoise.dask.compute_one, paths, outputs, [settings] * len(paths))))
    assert all(r["error"] is None for r in rows), rows
    return {"pool": warm, "pool task": statistics.median(r["seconds"] for r in rows)}


def dask(rounds=3):
    with tempfile.TemporaryDirectory() as directory:
        paths = studies(directory)
        load = " ".join(f"{x:.1f}" for x in os.getloadavg())
        print(f"compute_many over 16 one-hour recordings (2 channels at 1000 Hz, EDF), RMS moving "
              f"0.1 s; medians of {rounds} rounds (load average {load} on {os.cpu_count()} "
              f"cores):")
        figures = {1: [], 8: []}
        for _ in range(rounds):
            for workers in figures:
                output_dir = os.path.join(directory, "out")
                figures[workers].append(dask_round(paths, output_dir, workers)
                                        | pool_round(paths, output_dir, workers))
        median = {w: {k: statistics.median(r[k] for r in runs) for k in runs[0]}
                  for w, runs in figures.items()}
        print("             without a client   first call   warm call   task (warm)   "
              "busy (warm)")
        for workers, m in median.items():
            print(f"  {workers} worker{'s' if workers > 1 else ' '}  {m['cold']:12.2f} s  "
                  f"{m['first']:9.2f} s  {m['warm']:8.2f} s  {m['task']:9.3f} s  "
                  f"{m['busy']:10.0%}")
        print(f"  (without a client: the call starts its cluster and closes it; the process's "
              f"first such call, {figures[1][0]['cold']:.2f} s, also started the fork server. "
              f"First and warm call: on a LocalCluster started beforehand, its first call and "
              f"the next)")
        for workers, m in median.items():
            print(f"  the same tasks on {workers} plain process{'es' if workers > 1 else ''} "
                  f"without Dask, warm: {m['pool']:.2f} s, task {m['pool task']:.3f} s")
        one, eight = median[1], median[8]
        print(f"  8 workers against one: {one['warm'] / eight['warm']:.1f}x warm, "
              f"{one['first'] / eight['first']:.1f}x first call, "
              f"{one['cold'] / eight['cold']:.1f}x without a client")
        load = " ".join(f"{x:.1f}" for x in os.getloadavg())
        print(f"  load average after: {load}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--skip-dask", action="store_true")
    parser.add_argument("--only-dask", action="store_true")
    args = parser.parse_args()
    if not args.only_dask:
        kernels()
        memory()
    if not args.skip_dask:
        dask()


if __name__ == "__main__":
    main()
