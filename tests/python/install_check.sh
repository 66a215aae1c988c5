#!/usr/bin/env bash
# The package installed into a fresh prefix works there alone: the extension finds the module,
# its resources and the toolbox beside it, with no build folder on the path.
set -euo pipefail
build=$1
python=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component python >/dev/null
cd "$prefix"
PYTHONPATH="$prefix/lib/python3/dist-packages" "$python" - <<'PY'
import os
import numpy as np
import rmsnoise

assert rmsnoise.__file__.startswith(os.getcwd()), rmsnoise.__file__
assert rmsnoise._options.module_path().startswith(os.getcwd())
out = rmsnoise.rms(np.arange(1, 9, dtype=np.float32), 1.0, window=4.0, align="trailing")
assert np.allclose(out[:4], [1, 1.5811388, 2.1602468, 2.738613]), out
PY
echo "installed package works"
