"""Many recordings on a Dask cluster of worker processes: outputs identical to modhost's, and a
damaged recording reported in its row while the others are done, on a client's cluster and on
the cluster compute_many starts itself."""

import distributed
import numpy as np
import pytest

import rmsnoise
import rmsnoise.dask
from conftest import recording_of, run_modhost


def on_a_client(paths, output_dir, **settings):
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        return rmsnoise.dask.compute_many(paths, output_dir, client, **settings)


def on_its_own_cluster(paths, output_dir, **settings):
    return rmsnoise.dask.compute_many(paths, output_dir, workers=2, **settings)


@pytest.mark.parametrize("compute_many", [on_a_client, on_its_own_cluster])
def test_compute_many_on_a_local_cluster(tmp_path, compute_many):
    rng = np.random.default_rng(11)
    inputs = tmp_path / "in"
    inputs.mkdir()
    paths, lengths = [], {}
    for i in range(3):
        path = inputs / f"rec{i}.csv"
        lengths[str(path)] = 300 + 50 * i
        rmsnoise.write(path, recording_of(rng.normal(size=(2, lengths[str(path)])), [0, 120],
                                          rate=100))
        paths.append(path)
    damaged = inputs / "damaged.csv"
    damaged.write_text("a (mV)\n1\nnot a number\n")
    paths.insert(2, damaged)

    settings = dict(source=[1, 2], function="noise", mode="moving", window=0.05, rate=100)
    table = compute_many(paths, tmp_path / "out", **settings)

    assert table["file"].tolist() == [str(p) for p in paths]
    failed = table[table["error"].notna()]
    assert failed["file"].tolist() == [str(damaged)]
    assert str(damaged) in failed["error"].iloc[0]
    assert not (tmp_path / "out" / "damaged.csv").exists()
    for row in table[table["error"].isna()].itertuples():
        reference = tmp_path / "reference.csv"
        run_modhost("compute", row.file, "--rate", 100, "--source", 1, "--source", 2,
                    "--function", "noise", "--mode", "moving", "--window", 0.05,
                    "--output", reference)
        assert open(row.output, "rb").read() == reference.read_bytes()
        assert (row.channels, row.samples) == (2, lengths[row.file])


def test_its_own_cluster_takes_the_environment_of_the_call(tmp_path, monkeypatch):
    # The first call starts the server its workers are forked from; the second call's workers
    # must still load the module that the environment names now.
    path = tmp_path / "rec.csv"
    rmsnoise.write(path, recording_of(np.ones((1, 50)), [0], rate=100))
    first = rmsnoise.dask.compute_many([path], tmp_path / "first", workers=1, rate=100)
    assert first["error"].isna().all()
    monkeypatch.setenv("RMSNOISE_MODULE", str(tmp_path / "no-such-module.so"))
    second = rmsnoise.dask.compute_many([path], tmp_path / "second", workers=1, rate=100)
    assert "no-such-module.so" in second["error"].iloc[0]
