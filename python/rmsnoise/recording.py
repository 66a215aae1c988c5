"""Recordings as rmsnoise reads and writes them."""

from dataclasses import dataclass, field

import numpy as np


@dataclass
class Channel:
    """A channel of a recording: its label, its unit (plain text) and its sample rate in Hz."""

    label: str
    unit: str
    rate: float


@dataclass
class Stretch:
    """A stretch of contiguous samples after a gap: its onset in seconds from the start of the
    recording, and one float32 array per channel."""

    onset: float
    samples: list


@dataclass
class Recording:
    """Channels, and stretches of contiguous samples with their onsets.

    ``identity`` holds who and when it was recorded where the file says so (EDF and BDF do):
    patient, recording, start_date (dd.mm.yy), start_time (hh.mm.ss). ``notes`` are what the
    reader or the computation noticed that a person should be told.
    """

    channels: list
    stretches: list
    identity: dict = field(default_factory=dict)
    notes: list = field(default_factory=list)

    def index(self, channel):
        """The position in ``channels`` of a channel given by label, or by number from 1."""
        if isinstance(channel, str):
            for i, c in enumerate(self.channels):
                if c.label == channel:
                    return i
            raise KeyError(f"the recording has no channel labelled \"{channel}\"")
        if not 1 <= channel <= len(self.channels):
            raise KeyError(f"channel {channel} is not in the recording, which has "
                           f"{len(self.channels)} channels")
        return channel - 1

    def samples(self, channel):
        """One channel's samples of every stretch, joined into one float32 array (where the
        stretches meet is given by ``stretch_starts``)."""
        i = self.index(channel)
        parts = [s.samples[i] for s in self.stretches]
        return np.concatenate(parts) if parts else np.empty(0, np.float32)

    def stretch_starts(self, channel=1):
        """The index in ``samples(channel)`` where each stretch begins."""
        i = self.index(channel)
        lengths = [len(s.samples[i]) for s in self.stretches]
        return list(np.cumsum([0] + lengths[:-1]))


def from_engine(found):
    """A Recording from the dict that the extension answers."""
    return Recording(
        channels=[Channel(label, unit, rate) for label, unit, rate in found["channels"]],
        stretches=[Stretch(onset, list(samples)) for onset, samples in found["stretches"]],
        identity=dict(found["identity"]),
        notes=list(found["notes"]),
    )
