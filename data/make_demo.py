#!/usr/bin/env python3
"""Writes demo.edf, the small recording that `modhost demo` uses: an EDF+D file of three
channels at 1000 Hz (EMG-like bursts, an ECG-like trace and a noise channel whose level
grows), in two stretches with a gap of 2 s between them. Only the standard library is used,
and the random numbers are seeded, so the file is the same on every run.

    python3 data/make_demo.py [OUT.edf]   (default: demo.edf beside this script)
"""
import math
import os
import random
import struct
import sys

RATE = 1000           # samples per second
RECORD_SECONDS = 0.5  # each data record holds half a second
STRETCHES = [(0.0, 8.0), (10.0, 6.0)]  # (onset, length) in seconds

# label, unit, physical minimum, physical maximum
CHANNELS = [("EMG", "mV", -5.0, 5.0), ("ECG", "mV", -3.0, 3.0), ("Noise", "uV", -100.0, 100.0)]


def emg(t, rng):
    """Bursts of 0.6 s every 2 s over a low resting level."""
    phase = t % 2.0
    envelope = 0.05 + (1.5 * math.sin(math.pi * (phase - 0.7) / 0.6) ** 2 if 0.7 <= phase < 1.3 else 0)
    return envelope * rng.gauss(0, 1)


def ecg(t):
    """A beat every 0.8 s: P, QRS and T waves as Gaussian bumps."""
    phase = t % 0.8
    bumps = [(0.10, 0.15, 0.025), (0.185, -0.15, 0.008), (0.20, 1.6, 0.01),
             (0.215, -0.3, 0.008), (0.42, 0.35, 0.04)]
    return sum(a * math.exp(-((phase - c) / w) ** 2 / 2) for c, a, w in bumps)


def noise(t, rng):
    """Noise whose standard deviation grows from 5 to 35 uV over the recording."""
    return (5 + 30 * t / 16) * rng.gauss(0, 1)


def digital(value, low, high):
    step = (high - low) / 65535
    return max(-32768, min(32767, round((value - low) / step) - 32768))


def field(text, width):
    assert len(text) <= width, text
    return text.ljust(width).encode("ascii")


def main(path):
    rng = random.Random(20260611)
    per_record = int(RATE * RECORD_SECONDS)
    annotation_samples = 16  # 32 bytes of time-keeping annotation per record
    records = []
    for onset, length in STRETCHES:
        for r in range(int(length / RECORD_SECONDS)):
            start = onset + r * RECORD_SECONDS
            times = [start + i / RATE for i in range(per_record)]
            values = [[emg(t, rng) for t in times], [ecg(t) for t in times],
                      [noise(t, rng) for t in times]]
            data = b""
            for samples, (_, _, low, high) in zip(values, CHANNELS):
                data += struct.pack("<%dh" % per_record, *(digital(v, low, high) for v in samples))
            tal = ("+%g" % start).encode("ascii") + b"\x14\x14\x00"
            records.append(data + tal.ljust(annotation_samples * 2, b"\x00"))

    signals = CHANNELS + [("EDF Annotations", "", -1, 1)]
    header = b"".join([
        field("0", 8), field("X X X X", 80), field("Startdate 01-JAN-2026 X X X", 80),
        field("01.01.26", 8), field("00.00.00", 8), field(str(256 * (len(signals) + 1)), 8),
        field("EDF+D", 44), field(str(len(records)), 8), field("%g" % RECORD_SECONDS, 8),
        field(str(len(signals)), 4)])
    columns = [
        (16, lambda s: s[0]), (80, lambda s: ""), (8, lambda s: s[1]),
        (8, lambda s: "%g" % s[2]), (8, lambda s: "%g" % s[3]),
        (8, lambda s: "-32768"), (8, lambda s: "32767"), (80, lambda s: ""),
        (8, lambda s: str(annotation_samples if s[0] == "EDF Annotations" else per_record)),
        (32, lambda s: "")]
    for width, text in columns:
        header += b"".join(field(text(s), width) for s in signals)
    with open(path, "wb") as out:
        out.write(header + b"".join(records))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "demo.edf"))
