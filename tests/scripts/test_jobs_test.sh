#!/usr/bin/env bash
# Runs scripts/test and scripts/test-sanitized with CMake, CTest and the package query replaced
# by stand-ins, and checks how many tests each asks CTest to run at once.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-jobs-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tools" "$scratch/build"
# Every package counts as installed, so nothing is installed.
cat > "$scratch/tools/dpkg-query" <<'STUB'
#!/bin/sh
for argument; do
    case $argument in -*) ;; *) echo "$argument install ok installed" ;; esac
done
STUB
printf '#!/bin/sh\n' > "$scratch/tools/cmake"
printf '#!/bin/sh\necho "$@" > "%s/ctest-arguments"\n' "$scratch" > "$scratch/tools/ctest"
chmod +x "$scratch/tools/"*

failures=0
# script, JOBS, CTEST_PARALLEL_LEVEL ("-": unset), the -j value CTest gets ("refused": none)
cases=(
    "test - - $(nproc)"
    "test 2 - 2"
    "test - 5 5"
    "test 2 5 5"
    "test x - refused"
    "test 0 - refused"
    "test-sanitized - - $(nproc)"
    "test-sanitized 2 - 2"
    "test-sanitized - 5 5"
    "test-sanitized 2x - refused"
)
for row in "${!cases[@]}"; do
    read -r script jobs level expected <<< "${cases[$row]}"
    rm -f "$scratch/ctest-arguments"
    settings=(-u JOBS -u CTEST_PARALLEL_LEVEL "PATH=$scratch/tools:$PATH" "BUILD_DIR=$scratch/build")
    [ "$jobs" = - ] || settings+=("JOBS=$jobs")
    [ "$level" = - ] || settings+=("CTEST_PARALLEL_LEVEL=$level")
    status=0
    env "${settings[@]}" "$top/scripts/$script" > "$scratch/out" 2>&1 || status=$?
    if [ "$expected" = refused ]; then
        if [ $status -eq 0 ] || [ -e "$scratch/ctest-arguments" ] || ! grep -q JOBS "$scratch/out"; then
            echo "row $row ($script, JOBS=$jobs): not refused with a message: $(cat "$scratch/out")"
            failures=$((failures + 1))
        fi
        continue
    fi
    got=$(sed -n 's/.*-j \([^ ]*\).*/\1/p' "$scratch/ctest-arguments" 2> /dev/null || true)
    if [ $status -ne 0 ] || [ "$got" != "$expected" ]; then
        echo "row $row ($script, JOBS=$jobs, CTEST_PARALLEL_LEVEL=$level): -j \"$got\", wanted $expected (exit $status)"
        cat "$scratch/out"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ]
