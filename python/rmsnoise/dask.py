"""Many recordings on a Dask cluster: one task per recording, each worker process with its own
module instance (the module keeps process-wide state, so workers are processes, not threads).
"""

import collections
import inspect
import os
import time

import pandas as pd

from . import _file_words, _rmsnoise
from . import compute as _compute

__all__ = ["compute_many"]

COLUMNS = ["file", "output", "channels", "samples", "seconds", "error"]

# The formats modhost writes; other inputs (BDF) are written as EDF.
_WRITTEN = (".csv", ".edf", ".wav")


def output_path(path, output_dir, suffix=None):
    """Where compute_many writes the computed channels of path: the input's name in output_dir,
    with suffix (".csv", ".edf" or ".wav"; default the input's own format, BDF as EDF)."""
    stem, extension = os.path.splitext(os.path.basename(path))
    if suffix is None:
        suffix = extension.lower() if extension.lower() in _WRITTEN else ".edf"
    return os.path.join(output_dir, stem + suffix)


def compute_one(path, output, settings):
    """One task: rmsnoise.compute of one recording into output; a row of the table. A failure is
    the row's error, so that the other recordings go on. The computed samples go only to the
    output: the row needs their number, and keeping them would cost each task their memory."""
    began = time.perf_counter()
    row = {"file": path, "output": output, "channels": 0, "samples": 0, "seconds": 0.0,
           "error": None}
    try:
        arguments = inspect.signature(_compute).bind(path, output=output, **settings)
        arguments.apply_defaults()
        computed = _rmsnoise.compute_file(*_file_words(**arguments.arguments), False)
        row["channels"] = len(computed["channels"])
        row["samples"] = sum(computed["lengths"])
    except Exception as error:  # the row carries it; KeyboardInterrupt still stops the worker
        row["output"] = None
        row["error"] = f"{type(error).__name__}: {error}"
    row["seconds"] = time.perf_counter() - began
    return row


def compute_many(paths, output_dir, client=None, *, suffix=None, workers=None, **settings):
    """rmsnoise.compute of every recording in paths on a ``dask.distributed`` client, one task
    per recording, each output written into output_dir (see ``output_path``; suffix picks the
    format). settings: the keyword arguments of ``rmsnoise.compute`` (source, function, window,
    mode, ...), the same for every recording.

    client: a ``distributed.Client``; None starts a ``LocalCluster`` of single-threaded worker
    processes for the call, ``workers`` of them (default: one per core, no more than there are
    recordings), forked from a server process that has imported Dask once. For machines of their
    own, start ``dask-scheduler`` on one and ``dask-worker ADDRESS`` on each, and pass
    ``Client(ADDRESS)``; every worker needs rmsnoise importable and the paths readable.

    Answers a pandas DataFrame, one row per recording in the order given: file, output,
    channels, samples (per channel), seconds (of its task), error (None, or the failure's type
    and message; the recording's output is then not written).
    """
    paths = [os.fspath(p) for p in paths]
    if "output" in settings:
        raise TypeError("compute_many names the outputs itself; give output_dir (and suffix)")
    if workers is not None and client is not None:
        raise TypeError("workers sizes the cluster compute_many starts; a client brings its own")
    if workers is not None and (not isinstance(workers, int) or workers < 1):
        raise ValueError(f"workers must be a whole number of at least 1, not {workers!r}")
    outputs = [output_path(p, output_dir, suffix) for p in paths]
    clashes = sorted(o for o, n in collections.Counter(outputs).items() if n > 1)
    if clashes:
        raise ValueError("two recordings would write the same output: " + ", ".join(clashes))
    os.makedirs(output_dir, exist_ok=True)
    if not paths:
        return pd.DataFrame([], columns=COLUMNS)

    own = client is None
    if own:
        from distributed import Client

        cluster = _local_cluster(workers or min(_cores(), len(paths)))
        client = Client(cluster)
    try:
        futures = client.map(compute_one, paths, outputs, settings=settings, pure=False)
        rows = client.gather(futures)
    finally:
        if own:
            client.close()
            cluster.close()
    return pd.DataFrame(rows, columns=COLUMNS)


def _cores():
    from dask.system import CPU_COUNT

    return CPU_COUNT


def _local_cluster(workers):
    """A LocalCluster of single-threaded worker processes. Where the platform has it, the
    workers are forked from a server process that imported Dask once, which starts and stops
    them several times faster than an interpreter started afresh for each. That server keeps
    the environment of its own start, so each worker is given the caller's environment of now
    (RMSNOISE_MODULE, for one)."""
    import multiprocessing

    import dask
    from distributed import LocalCluster

    method = "forkserver" if "forkserver" in multiprocessing.get_all_start_methods() else "spawn"
    with dask.config.set({"distributed.worker.multiprocessing-method": method}):
        return LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                            env=dict(os.environ))
