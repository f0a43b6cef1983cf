#!/usr/bin/env bash
# Builds the module three ways and runs every test: native Release, native with
# AddressSanitizer and UndefinedBehaviorSanitizer, and 32-bit big-endian PowerPC
# under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
build() {  # dir, cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
build build/native
build build/asan -DNAND_SANITIZE=ON  # with the programmer and its tests
build build/ppc -DCMAKE_TOOLCHAIN_FILE=cmake/ppc32-linux.cmake -DNAND_BUILD_TOOLS=OFF
status=0
for dir in build/native build/asan build/ppc; do
  echo "== tests: $dir"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 || status=1
done
# The whole-job tests once more with each binary's tests in sequence in one
# process: one module lifetime, many jobs.
job_tests="composite plain skip_boot flash_tables mediatek_fdm reserved_area_pcb
  reserved_area_remap fs_headers
  stdnand_ops stdnand_falsepass registry_jobs"
for dir in build/native build/asan; do
  for t in $job_tests; do
    echo "== one process: $dir/tests/test_$t"
    "$dir/tests/test_$t" --gtest_brief=1 || status=1
  done
done
exit $status
