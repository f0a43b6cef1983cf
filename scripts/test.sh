#!/usr/bin/env bash
# Builds the module three ways and runs every test: native Release, native with
# AddressSanitizer and UndefinedBehaviorSanitizer, and 32-bit big-endian PowerPC
# under qemu-user. Each tree builds only what its tests run.
#   JOBS=N   compile and test jobs at a time (default: every core)
# Ninja and ccache are used when installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}
case "$jobs" in '' | *[!0-9]* | 0) echo "JOBS must be a positive number" >&2; exit 2 ;; esac

status=0
summary=()
passed=0 failed=0
# Runs a stage and records its wall time and result: stage NAME command...
stage() {
  local name=$1; shift
  local t0=$SECONDS rc=0
  echo "== $name"
  "$@" || rc=$?
  local line
  line=$(printf '%-44s %5d s  %s' "$name" $((SECONDS - t0)) "$([ $rc -eq 0 ] && echo pass || echo FAIL)")
  echo "-- $line"
  summary+=("$line")
  if [ $rc -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
  return 0
}

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The test binaries of a tree (one per folder of tests/), and the programmer where it is built.
test_targets() {  # with_programmer: yes/no
  local d name
  for d in tests/*/; do
    name=$(basename "$d")
    [ "$name" = support ] && continue
    [ "$name" = programmer ] && [ "$1" = no ] && continue
    echo "test_$name"
  done
  [ "$1" = yes ] && echo nandprog
  return 0
}

build() {  # dir, with_programmer, cmake args...
  local dir=$1 tools=$2; shift 2
  local gen=()
  [ -f "$dir/CMakeCache.txt" ] || gen=("${generator[@]}")  # a tree keeps the generator it was made with
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >/dev/null
  # shellcheck disable=SC2046
  cmake --build "$dir" -j "$jobs" --target $(test_targets "$tools")
}

stage "build: build/native" build build/native yes
stage "build: build/asan" build build/asan yes -DNAND_SANITIZE=ON  # with the programmer and its tests
stage "build: build/ppc" build build/ppc no -DCMAKE_TOOLCHAIN_FILE=cmake/ppc32-linux.cmake -DNAND_BUILD_TOOLS=OFF

for dir in build/native build/asan build/ppc; do
  stage "tests: $dir" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900
done

# The whole-job tests once more with each binary's tests in sequence in one
# process: one module lifetime, many jobs. The binaries run side by side, up to
# JOBS at a time; each one's output is shown when it ends.
job_tests="composite plain skip_boot flash_tables mediatek_fdm reserved_area_pcb
  reserved_area_remap fs_headers
  stdnand_ops stdnand_falsepass registry_jobs"
one_process() {  # dir
  local dir=$1 logs t rc=0
  logs=$(mktemp -d)
  for t in $job_tests; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
    ( if "$dir/tests/test_$t" --gtest_brief=1 >"$logs/$t.log" 2>&1; then echo 0 >"$logs/$t.rc"; else echo 1 >"$logs/$t.rc"; fi ) &
  done
  wait
  for t in $job_tests; do
    echo "== one process: $dir/tests/test_$t"
    cat "$logs/$t.log"
    [ "$(cat "$logs/$t.rc" 2>/dev/null)" = 0 ] || rc=1
  done
  rm -rf "$logs"
  return $rc
}
for dir in build/native build/asan; do
  stage "one process: $dir" one_process "$dir"
done

echo
echo "Stage times (JOBS=$jobs):"
for line in "${summary[@]}"; do echo "  $line"; done
echo "stages: $passed passed, $failed failed"
exit $status
