#!/usr/bin/python3
"""modhost at the size of real studies, beside the pipeline a user would write instead.

Writes 16-bit EDF recordings into a temporary folder (never committed): 15 min, 1 h and 8 h of
16 channels at 1 kHz, and 1 h of 64 channels at 2 kHz. On each it runs `modhost compute` (every
channel, RMS 0.1 s moving, EDF output, one job; 64 sources are computed in groups of 16, one
process each, since a document holds 32 channels), on both hours also with `--jobs 8`, and on
the hour of 16 channels with CSV output; beside it the MNE + numpy pipeline (read_raw_edf, a
cumulative-sum RMS of every channel, saved as FIF) on the 15-minute and one-hour recordings
(`--mne-all` on every one: the pipeline holds the recording as float64, several GB for the
longest). Each run is a process of its own, timed whole, its peak RSS from wait4; every run
of a recording is repeated `--repeat` times (default 3), the runs of one round in turn, so
that each ratio compares runs made side by side, and the table gives the median time and the
largest peak RSS. Prints a table and the ratios the targets name.

Run with Debian's python3 (numpy, python3-mne) after building the native preset:
    bench/modhost_bench.py [--modhost build/native/cli/modhost] [--mne-all] [--only 15min,1h]
                           [--repeat N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

RECORDINGS = [  # name, channels, rate, seconds
    ("15min", 16, 1000, 900),
    ("1h", 16, 1000, 3600),
    ("8h", 16, 1000, 8 * 3600),
    ("1h-64ch-2kHz", 64, 2000, 3600),
]

# The user's pipeline: MNE reads the EDF, numpy forms a centred moving RMS from cumulative
# sums of squares, MNE saves it.
MNE_PIPELINE = r"""
import sys
import numpy as np
import mne
mne.set_log_level("ERROR")
raw = mne.io.read_raw_edf(sys.argv[1], preload=True)
data = raw.get_data()
window = int(round(0.1 * raw.info["sfreq"]))
squares = np.concatenate([np.zeros((data.shape[0], 1)), np.cumsum(data * data, axis=1)], axis=1)
n = data.shape[1]
half = window // 2
lo = np.clip(np.arange(n) - half, 0, n)
hi = np.clip(np.arange(n) - half + window, 0, n)
rms = np.sqrt((squares[:, hi] - squares[:, lo]) / (hi - lo))
mne.io.RawArray(rms, raw.info).save(sys.argv[2], overwrite=True)
"""


def field(text, width):
    return text.ljust(width)[:width].encode("ascii")


def write_edf(path, channels, rate, seconds):
    header_bytes = 256 * (channels + 1)
    head = b"".join([
        field("0", 8), field("X X X X", 80), field("Startdate X X X X", 80),
        field("01.01.26", 8), field("00.00.00", 8), field(str(header_bytes), 8),
        field("", 44), field(str(seconds), 8), field("1", 8), field(str(channels), 4)])
    signals = [
        [field(f"ch{c + 1}", 16) for c in range(channels)],
        [field("", 80)] * channels,
        [field("uV", 8)] * channels,
        [field("-3276.8", 8)] * channels,
        [field("3276.7", 8)] * channels,
        [field("-32768", 8)] * channels,
        [field("32767", 8)] * channels,
        [field("", 80)] * channels,
        [field(str(rate), 8)] * channels,
        [field("", 32)] * channels,
    ]
    rng = np.random.default_rng(7)
    with open(path, "wb") as f:
        f.write(head + b"".join(b"".join(column) for column in signals))
        for _ in range(seconds // 60):  # a minute of records at a time
            block = rng.normal(0, 3000, size=(60, channels, rate)).clip(-32768, 32767)
            f.write(block.astype("<i2").tobytes())


def measure(command):
    """Wall time in seconds and peak RSS in MB of one process."""
    with tempfile.TemporaryFile() as errors:
        begin = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.monotonic() - begin
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            errors.seek(0)
            sys.exit(f"{command[0]} failed ({code}): {errors.read().decode()}")
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--modhost", default="build/native/cli/modhost")
    parser.add_argument("--mne-all", action="store_true")
    parser.add_argument("--only", default="", help="comma-separated recording names")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each, medians reported")
    args = parser.parse_args()
    chosen = [r for r in RECORDINGS if not args.only or r[0] in args.only.split(",")]
    rows = []
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, channels, rate, seconds in chosen:
            edf = os.path.join(folder, f"{name}.edf")
            write_edf(edf, channels, rate, seconds)
            samples = channels * rate * seconds
            sources = [a for c in range(channels) for a in ("--source", str(c + 1))]

            def modhost(output, jobs):
                out = os.path.join(folder, output)
                measured = measure([args.modhost, "compute", edf, *sources, "--window", "0.1",
                                    "--mode", "moving", "--jobs", str(jobs), "--quiet",
                                    "--output", out])
                os.remove(out)
                return measured

            def mne():
                fif = os.path.join(folder, "out_raw.fif")
                measured = measure([sys.executable, "-c", MNE_PIPELINE, edf, fif])
                os.remove(fif)
                return measured

            runs = [("modhost, 1 job, EDF", lambda: modhost("out.edf", 1))]
            if name in ("1h", "1h-64ch-2kHz"):
                runs.append(("modhost, 8 jobs, EDF", lambda: modhost("out.edf", 8)))
            if name == "1h":
                runs.append(("modhost, 1 job, CSV", lambda: modhost("out.csv", 1)))
            if args.mne_all or name in ("15min", "1h"):
                runs.append(("MNE + numpy", mne))
            measured = {label: [] for label, _ in runs}
            for _ in range(max(1, args.repeat)):
                for label, run in runs:
                    measured[label].append(run())
            for label, _ in runs:
                t = statistics.median(m[0] for m in measured[label])
                rss = max(m[1] for m in measured[label])
                results[(name, "MNE" if label == "MNE + numpy" else label)] = (t, rss)
                rows.append((name, label, t, rss, samples / t / 1e6))
            os.remove(edf)

    print(f"{'recording':<14} {'run':<22} {'time (s)':>9} {'peak RSS (MB)':>14} {'M samples/s':>12}")
    for name, label, t, rss, speed in rows:
        print(f"{name:<14} {label:<22} {t:>9.3f} {rss:>14.0f} {speed:>12.1f}")

    def ratio(text, a, b):
        if a in results and b in results:
            print(f"{text}: {results[b][0] / results[a][0]:.2f}")

    print()
    ratio("1 h, one job against MNE + numpy (target >= 5)", ("1h", "modhost, 1 job, EDF"),
          ("1h", "MNE"))
    ratio("1 h, 8 jobs against one job (target >= 4)", ("1h", "modhost, 8 jobs, EDF"),
          ("1h", "modhost, 1 job, EDF"))
    if ("1h", "modhost, 1 job, CSV") in results:
        values = 16 * 1000 * 3600
        print(f"1 h CSV output: {values / results[('1h', 'modhost, 1 job, CSV')][0] / 1e6:.1f} "
              "M values/s end to end (target >= 40)")
    lengths = [(n, s) for n, c, r, s in chosen if c == 16 and (n, "modhost, 1 job, EDF") in results]
    if len(lengths) > 1:
        rss = [results[(n, "modhost, 1 job, EDF")][1] for n, _ in lengths]
        per_hour = [results[(n, "modhost, 1 job, EDF")][0] / (s / 3600) for n, s in lengths]
        print("peak RSS of " + ", ".join(n for n, _ in lengths) + ": " +
              ", ".join(f"{r:.0f}" for r in rss) +
              f" MB (target <= 256, within 20%: largest/smallest {max(rss) / min(rss):.2f})")
        print("seconds per hour of recording: " + ", ".join(f"{p:.2f}" for p in per_hour) +
              f" (largest/smallest {max(per_hour) / min(per_hour):.2f}; each run's fixed cost "
              "included)")
        # What each length adds to the time of the one before it, per hour added: equal when the
        # time grows linearly with length, whatever a run costs before it reads a sample.
        times = [results[(n, "modhost, 1 job, EDF")][0] for n, _ in lengths]
        growth = [(times[k + 1] - times[k]) / ((lengths[k + 1][1] - lengths[k][1]) / 3600)
                  for k in range(len(lengths) - 1)]
        fixed = times[0] - growth[0] * lengths[0][1] / 3600
        print("seconds added per hour of recording: " + ", ".join(f"{g:.3f}" for g in growth) +
              f" (linear within 20%: largest/smallest {max(growth) / min(growth):.2f}); "
              f"fixed cost of a run about {fixed * 1000:.0f} ms")


if __name__ == "__main__":
    main()
