#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_edf and fuzz_csv: small EDF, EDF+C, EDF+D and BDF+D files
and CSV recordings, each a few hundred bytes. Run it from anywhere; it replaces
fuzz/corpus/fuzz_edf/seed-* and fuzz/corpus/fuzz_csv/seed-*."""

import pathlib
import struct


def field(text, width):
    return text.ljust(width).encode("ascii")


def edf(reserved, records, signals, record_seconds="0.1", bdf=False):
    """signals: (label, samples per record, digital minimum, digital maximum); records: per
    record, per signal, a list of digital samples (or, for an annotation signal, its bytes)."""
    width = 3 if bdf else 2
    version = b"\xffBIOSEMI" if bdf else field("0", 8)
    header = version + b"".join([
        field("X X X X", 80), field("Startdate 01-JAN-2026 X X X", 80), field("01.01.26", 8),
        field("00.00.00", 8), field(str(256 * (len(signals) + 1)), 8), field(reserved, 44),
        field(str(len(records)), 8), field(record_seconds, 8), field(str(len(signals)), 4)])
    columns = [(16, lambda s: s[0]), (80, lambda s: ""), (8, lambda s: "" if "Annot" in s[0] else "uV"),
               (8, lambda s: "-100"), (8, lambda s: "100"), (8, lambda s: str(s[2])),
               (8, lambda s: str(s[3])), (80, lambda s: ""), (8, lambda s: str(s[1])),
               (32, lambda s: "")]
    for column_width, text in columns:
        header += b"".join(field(text(s), column_width) for s in signals)
    data = b""
    for record in records:
        for signal, samples in zip(signals, record):
            if isinstance(samples, bytes):
                data += samples.ljust(signal[1] * width, b"\x00")
            else:
                for value in samples:
                    data += struct.pack("<i", value)[:width]
    return header + data


def tal(onset):
    return ("+%g" % onset).encode("ascii") + b"\x14\x14\x00"


def seeds_edf():
    ramp = list(range(-40, 40, 8))
    plain = [("EMG", 10, -32768, 32767), ("ECG", 5, -32768, 32767)]
    annotated = plain + [("EDF Annotations", 8, -32768, 32767)]
    bdf = [("EMG", 10, -8388608, 8388607), ("BDF Annotations", 8, -8388608, 8388607)]
    return {
        "edf": edf("", [[ramp, ramp[:5]], [ramp[::-1], ramp[5:]]], plain),
        "edf-plus-c": edf("EDF+C", [[ramp, ramp[:5], tal(0)], [ramp, ramp[:5], tal(0.1)]],
                          annotated),
        "edf-plus-d-gap": edf("EDF+D", [[ramp, ramp[:5], tal(0)], [ramp, ramp[:5], tal(0.1)],
                                        [ramp, ramp[:5], tal(0.5)]], annotated),
        "bdf-plus-d": edf("BDF+D", [[[v * 1000 for v in ramp], tal(0)],
                                    [[-v * 1000 for v in ramp], tal(2)]], bdf, bdf=True),
    }


def seeds_csv():
    return {
        "two-channels": b"EMG (mV),ECG\n1,2\n-1.5,3e-2\n0,-0\n",
        "stretches": b"a (uV), b\n1,2\n3,4\n\n5,6\n  \n7,8\n",
        "quoted": b"\"x, y (V)\",\"z\"\"\"\n\"1\",2\n3,\"-4.5\"\n",
        "odd-values": b"v\nnan\ninf\n-inf\n1e-45\n3.4e38\n1e39\n0x1p-3\n",
    }


def main():
    root = pathlib.Path(__file__).resolve().parent / "corpus"
    for target, seeds in (("fuzz_edf", seeds_edf()), ("fuzz_csv", seeds_csv())):
        folder = root / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("seed-*"):
            old.unlink()
        for name, data in seeds.items():
            (folder / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
