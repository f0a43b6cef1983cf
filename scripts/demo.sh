#!/usr/bin/env bash
# Builds the module and the simulated programmer, then runs the demo job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j "$(nproc)"
build/native/programmer/nandprog demo "$@"
