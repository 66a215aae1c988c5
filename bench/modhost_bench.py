#!/usr/bin/python3
"""End-to-end speed of modhost compute on a one-hour, 16-channel EDF recording at 1 kHz.

Writes the recording into a temporary folder (it is never committed), runs
`modhost compute ... --timing` for RMS and Noise, and prints where the time went: reading the
file, computing (and the share of it inside the module's entries), writing.

Run with Debian's python3 (numpy) after building the native preset:
    bench/modhost_bench.py [build/native/cli/modhost]
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

CHANNELS = 16
RATE = 1000
SECONDS = 3600


def field(text, width):
    return text.ljust(width)[:width].encode("ascii")


def write_edf(path):
    header_bytes = 256 * (CHANNELS + 1)
    head = b"".join([
        field("0", 8), field("X X X X", 80), field("Startdate X X X X", 80),
        field("01.01.26", 8), field("00.00.00", 8), field(str(header_bytes), 8),
        field("", 44), field(str(SECONDS), 8), field("1", 8), field(str(CHANNELS), 4)])
    signals = [
        [field(f"ch{c + 1}", 16) for c in range(CHANNELS)],
        [field("", 80)] * CHANNELS,
        [field("uV", 8)] * CHANNELS,
        [field("-3276.8", 8)] * CHANNELS,
        [field("3276.7", 8)] * CHANNELS,
        [field("-32768", 8)] * CHANNELS,
        [field("32767", 8)] * CHANNELS,
        [field("", 80)] * CHANNELS,
        [field(str(RATE), 8)] * CHANNELS,
        [field("", 32)] * CHANNELS,
    ]
    rng = np.random.default_rng(7)
    with open(path, "wb") as f:
        f.write(head + b"".join(b"".join(column) for column in signals))
        for _ in range(SECONDS // 60):  # a minute of records at a time
            block = rng.normal(0, 3000, size=(60, CHANNELS, RATE)).clip(-32768, 32767)
            f.write(block.astype("<i2").tobytes())


def main():
    modhost = sys.argv[1] if len(sys.argv) > 1 else "build/native/cli/modhost"
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "hour.edf")
        write_edf(recording)
        print(f"recording: {CHANNELS} channels, {SECONDS} s at {RATE} Hz, "
              f"{os.path.getsize(recording) / 1e6:.0f} MB")
        for function, extra in (("rms", ["--mode", "moving"]),
                                ("noise", ["--mode", "moving", "--output-kind", "sd"])):
            out = os.path.join(folder, f"{function}.edf")
            run = subprocess.run(
                [modhost, "compute", recording, "--source", "1", "--source", "2",
                 "--function", function, "--window", "0.1", *extra, "--output", out,
                 "--timing"], check=True, capture_output=True, text=True)
            for line in run.stdout.splitlines():
                if line.startswith("timing:"):
                    print(f"{function}: {line[len('timing: '):]}")


if __name__ == "__main__":
    main()
