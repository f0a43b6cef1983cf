#!/usr/bin/env bash
# Builds the simulated programmer (build/native/programmer/nandprog) and runs the demo job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --native
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j "$(nproc)" --target nandprog
build/native/programmer/nandprog demo "$@"
