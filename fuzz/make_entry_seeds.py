#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_entry: a few inputs in the format of entry_input.h, each a
document and a sequence of calls that reaches one part of the module. Run it from anywhere; it
replaces fuzz/corpus/fuzz_entry/seed-*."""

import pathlib
import struct

RMS, NOISE = 1, 2
# Double codes of entry_input.h.
ZERO, NEGATIVE, TINY, SUBNORMAL, HUGE, NAN, INF, NEG_INF = range(8)
MS1, MS05, MS10, ONE, MINUS_ONE, E5, HOUR, BIG = range(8, 16)
# Sample codes: 240 + the index of kFloats.
S_NAN, S_INF, S_NEG_INF, S_SUBNORMAL = 240, 241, 242, 243


def u16(value):
    return struct.pack("<H", value & 0xFFFF)


def document(shows, scalings, stretches, sampling=MS1, buffer_length=128):
    """shows: what channels 1.. show (0, RMS, NOISE); scalings: (offset, scale) double codes per
    channel; stretches: (interval code, samples, block length, patterns per channel)."""
    out = bytes([len(shows) - 1])
    out += bytes([sum(what << (2 * c) for c, what in enumerate(shows))])
    for offset, scale in scalings:
        out += bytes([offset, scale])
    out += bytes([len(stretches) - 1])
    for interval, samples, block_length, patterns in stretches:
        out += bytes([interval]) + u16(samples - 1) + u16(block_length - 1)
        length = len(patterns[0])
        out += bytes([length - 1])
        for pattern in patterns:
            out += bytes(pattern)
    return out + bytes([sampling]) + u16(buffer_length - 1)


def setting(channel, code, kind, value):
    out = bytes([0, channel]) + u16(code - 8190) + bytes([kind])
    if kind == 0:
        return out + u16(value)
    return out + bytes([value])


def request(channel, block, start, end, trailing=False, through_host=False):
    flags = (1 if trailing else 0) | (2 if through_host else 0)
    return bytes([1, channel, block]) + u16(start) + u16(end) + bytes([flags])


def sampling(channel, event):
    return bytes([2, channel, event - 100])


def run(channel, previous, newest, sample):
    return bytes([3, channel]) + u16(previous) + u16(newest) + bytes([sample])


def question(channel, which, other=1, kind=1):
    return bytes([4, channel, which]) + u16(other) + u16(kind)


def selector(value):
    return bytes([5, value + 2])


def window(channel, seconds_code, moving):
    """A custom window (choice 9) of a double code, moving or in blocks, source channel 1."""
    return (setting(channel, 8193, 0, 1) + setting(channel, 8195, 0, 9) +
            setting(channel, 8196, 2, seconds_code) + setting(channel, 8197, 1, 0 if moving else 1))


def session(channel, runs):
    out = sampling(channel, 100) + sampling(channel, 101)
    previous = 127
    for length, sample in runs:
        newest = (previous + length) % 128
        out += run(channel, previous, newest, sample)
        previous = newest
    return out + sampling(channel, 102)


RAMP = list(range(100, 140, 3))
WAVE = [120, 140, 160, 140, 120, 100, 80, 100]

SEEDS = {
    "rms-moving-and-blocks": document(
        [0, RMS], [(ZERO, ONE), (ZERO, ONE)],
        [(MS1, 700, 256, [RAMP, WAVE]), (MS05, 90, 40, [WAVE, RAMP])]) +
        window(0, 160, True) + request(0, 1, 0, 256) + request(0, 2, 17, 200, trailing=True) +
        setting(0, 8197, 1, 1) + request(0, 0, 0, 256) + request(0, 3, 3, 90) +
        session(0, [(37, 130), (100, 90), (1, 150)]),
    "noise-power-moving": document(
        [0, NOISE], [(ZERO, ONE), (ZERO, ONE)], [(MS1, 1000, 300, [WAVE, RAMP])]) +
        window(0, 140, True) + setting(0, 8198, 0, 1) + request(0, 1, 0, 300) +
        request(0, 2, 50, 250, trailing=True) + session(0, [(64, 100), (128, 140), (5, 120)]) +
        setting(0, 8197, 1, 1) + request(0, 3, 0, 100) + question(0, 3, 1),
    "odd-intervals-and-samples": document(
        [0, RMS, NOISE], [(NAN, ZERO), (INF, ONE), (ZERO, SUBNORMAL)],
        [(ZERO, 50, 20, [[S_NAN, 120, S_INF], [S_NEG_INF, 130, S_SUBNORMAL], [250, 245, 140]]),
         (NAN, 40, 40, [[120], [S_INF], [S_NAN]]),
         (NEGATIVE, 30, 7, [[255, 241], [130, 110], [244, 247]])], sampling=NAN) +
        window(0, TINY, True) + window(1, HUGE, False) + request(0, 0, 0, 20) +
        request(1, 2, 1, 19) + request(0, 3, 0, 40) + request(1, 5, 0, 30, trailing=True) +
        session(0, [(10, S_NAN), (3, S_INF)]) + session(1, [(128, S_NEG_INF)]),
    "computed-chain-through-host": document(
        [0, NOISE, RMS], [(MS1, ONE), (ZERO, ONE), (ZERO, ONE)],
        [(MS1, 600, 200, [RAMP, WAVE, WAVE])]) +
        window(0, 150, True) + setting(1, 8193, 0, 2) + setting(1, 8194, 1, 1) +
        setting(1, 8195, 0, 4) + request(1, 1, 0, 200, through_host=True) +
        request(1, 2, 0, 200, trailing=True, through_host=True) + question(1, 4, 2, 0) +
        question(1, 5) + question(1, 1, 0) + question(1, 2, -1),
    "one-long-block": document(
        [0, RMS, NOISE], [(ZERO, ONE)] * 3, [(MS1, 32767, 32767, [WAVE, RAMP, WAVE])],
        buffer_length=2048) +
        window(0, ONE, True) + window(1, ONE, True) + request(0, 0, 0, 32767) +
        request(1, 0, 1000, 30000) + setting(0, 8196, 2, BIG) + sampling(0, 100) +
        sampling(0, 101) + run(0, 2047, 2047, 130) + sampling(0, 102),
    "settings-out-of-range": document([0, RMS, NOISE], [(ZERO, ONE)] * 3,
                                      [(MS10, 50, 50, [WAVE, WAVE, WAVE])]) +
        setting(0, 8193, 0, 0) + setting(0, 8193, 0, -3) + setting(0, 8193, 0, 99) +
        setting(0, 8195, 0, 0) + setting(0, 8195, 0, 12) + setting(0, 8196, 2, ZERO) +
        setting(0, 8196, 2, NAN) + setting(1, 8198, 0, 7) + setting(1, 8199, 0, -1) +
        setting(1, 8190, 0, 5) + setting(1, 8203, 1, 1) + setting(1, 8194, 1, 1) +
        question(0, 0) + question(1, 5) + question(1, 3, 0) + question(1, 3, 1) +
        selector(-1) + selector(1) + selector(2) + selector(18) + selector(21),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "fuzz_entry"
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("seed-*"):
        old.unlink()
    for name, data in SEEDS.items():
        (folder / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
