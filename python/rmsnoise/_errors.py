"""The exceptions of rmsnoise beyond Python's own."""


class RecordingError(OSError):
    """A recording file that cannot be read or written: missing, damaged, or refused.

    ``filename`` is the file; ``str(error)`` names it and the problem, in modhost's words.
    """

    def __str__(self):
        return str(self.args[0]) if self.args else ""
