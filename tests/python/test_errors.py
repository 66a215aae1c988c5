"""Failures as Python users expect them: bad arguments, damaged files, module faults, Ctrl-C,
and calls from several threads."""

import os
import shutil
import signal
import threading

import numpy as np
import pytest

import rmsnoise
from conftest import RATE, recording_of, run_modhost, same_bits

X = np.linspace(-1, 1, 500, dtype=np.float32)

# (keyword arguments of rms, the modhost option that says the same, its words)
REFUSED = [
    (dict(mode="sliding"), ["--mode", "sliding"], '--mode is moving or block, not "sliding"'),
    (dict(align="left"), ["--align", "left"], '--align is centred or trailing, not "left"'),
    (dict(window=-1), ["--window", "-1.0"], '--window needs a positive number, not "-1.0"'),
    (dict(window=7200), ["--window", "7200.0"], "--window is from 0.00001 to 3600 seconds"),
    (dict(block_length=0), ["--block-length", "0"],
     '--block-length needs a whole number from 1 to 32767, not "0"'),
    (dict(window_choice=12), ["--window-choice", "12"],
     '--window-choice needs a whole number from 1 to 9, not "12"'),
]


@pytest.mark.parametrize("keywords, option, words", REFUSED)
def test_bad_settings_are_refused_in_modhosts_words(signals_csv, keywords, option, words):
    with pytest.raises(ValueError) as refused:
        rmsnoise.rms(X, RATE, **keywords)
    assert words in str(refused.value)
    modhost = run_modhost("compute", signals_csv, "--rate", RATE, *option, "--output",
                          "unused.csv", check=False)
    assert modhost.returncode != 0 and words in modhost.stderr


# (call, exception, words in its message)
MISUSED = [
    (lambda: rmsnoise.rms(X, 0.0), ValueError, '--rate needs a positive number, not "0.0"'),
    (lambda: rmsnoise.noise(X, RATE, output="variance"), ValueError,
     '--output-kind is sd or power, not "variance"'),
    (lambda: rmsnoise.sample(X, RATE, run_length=0), ValueError,
     '--run-length needs a whole number from 1 to 32767, not "0"'),
    (lambda: rmsnoise.rms(X, RATE, stretches=[0, 300, 200]), ValueError, "increasing"),
    (lambda: rmsnoise.rms(X, RATE, stretches=[600]), ValueError, "increasing"),
    (lambda: rmsnoise.rms(X[:0], RATE), ValueError, "hold no samples"),
    (lambda: rmsnoise.rms(X.reshape(5, 10, 10), RATE), ValueError, "not 3-D"),
    (lambda: rmsnoise.rms(X, RATE, offset=[1.0, 2.0]), ValueError, "one value per channel"),
    (lambda: rmsnoise.rms(np.arange(10), RATE), TypeError, "float32 or float64"),
    (lambda: rmsnoise.rms(X, "fast"), TypeError, "rate must be a number"),
    (lambda: rmsnoise.rms(X, RATE, window="long"), TypeError, "window must be a number"),
    (lambda: rmsnoise.rms(X, RATE, mode=1), TypeError, "mode must be a str"),
    (lambda: rmsnoise.compute(os.devnull + ".csv", source=1.5), TypeError, "source"),
]


@pytest.mark.parametrize("call, exception, words", MISUSED)
def test_misuse_raises_the_fitting_exception(call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    assert words in str(raised.value)


def damaged_edf(tmp_path):
    """The bundled EDF+D recording cut off inside its data records."""
    whole = open(os.path.join(os.environ["RMSNOISE_SOURCE_DIR"], "data", "demo.edf"), "rb").read()
    path = tmp_path / "damaged.edf"
    path.write_bytes(whole[: len(whole) // 2 + 3])
    return path


def damaged_csv(tmp_path):
    path = tmp_path / "damaged.csv"
    path.write_text("a (mV),b (mV)\n1,2\n3,oops\n")
    return path


@pytest.mark.parametrize("make", [damaged_edf, damaged_csv])
def test_a_damaged_file_raises_recording_error_and_writes_nothing(tmp_path, make):
    path = make(tmp_path)
    for call in (lambda: rmsnoise.read(path, rate=RATE),
                 lambda: rmsnoise.compute(path, rate=RATE, output=tmp_path / "out.csv")):
        with pytest.raises(rmsnoise.RecordingError) as raised:
            call()
        assert isinstance(raised.value, OSError)
        assert raised.value.filename == str(path)
        assert str(path) in str(raised.value)
    assert not (tmp_path / "out.csv").exists()


def test_a_contract_breach_raises_runtime_error(tmp_path, monkeypatch):
    leaky = tmp_path / "leaky.so"
    shutil.copy(os.environ["LEAKY_MODULE"], leaky)
    shutil.copy(rmsnoise._options.module_path().replace(".so", ".rsrc"), tmp_path / "leaky.rsrc")
    path = tmp_path / "x.csv"
    rmsnoise.write(path, recording_of(X[np.newaxis, :], [0]))
    # On a file the failure comes from inside the run, which owns the recording's reader.
    for call in (lambda: rmsnoise.rms(X, RATE), lambda: rmsnoise.compute(path, rate=RATE)):
        monkeypatch.setenv("RMSNOISE_MODULE", str(leaky))
        with pytest.raises(RuntimeError) as raised:
            call()
        assert "broke its side of the contract" in str(raised.value)
        monkeypatch.setenv("RMSNOISE_MODULE", str(tmp_path / "missing.so"))
        with pytest.raises(RuntimeError, match="cannot load the module"):
            call()


LONG = np.random.default_rng(3).normal(size=3_000_000).astype(np.float32)


def interrupt_soon():
    # Well inside the calls below: runs of one sample take far longer in every build.
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_ctrl_c_stops_a_computation_and_leaves_no_file(tmp_path):
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        rmsnoise.sample(LONG, RATE, run_length=1)
    timer.join()

    # Were the run not stopped inside the module's call, the output would be complete first.
    source = tmp_path / "long.csv"
    rmsnoise.write(source, rmsnoise.Recording([rmsnoise.Channel("a", "mV", RATE)],
                                              [rmsnoise.Stretch(0.0, [LONG[:1_000_000]])]))
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        rmsnoise.compute(source, rate=RATE, sampling=True, run_length=1,
                         output=tmp_path / "out.csv")
    timer.join()
    assert sorted(os.listdir(tmp_path)) == ["long.csv"]
    # The stop is forgotten once answered.
    assert rmsnoise.rms(X, RATE).shape == X.shape


def test_threads_compute_in_turn_without_holding_the_gil():
    expected = rmsnoise.sample(LONG[:200_000], RATE, run_length=50)
    results = [None] * 3

    def work(i):
        results[i] = rmsnoise.sample(LONG[:200_000], RATE, run_length=50)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(3)]
    for t in threads:
        t.start()
    spins = 0
    while any(t.is_alive() for t in threads):
        spins += 1
    for t in threads:
        t.join()
    assert all(same_bits(r, expected) for r in results)
    # Python kept running while the module computed.
    assert spins > 1000
