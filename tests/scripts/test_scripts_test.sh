#!/usr/bin/env bash
# Runs scripts/test and scripts/test-sanitized with CMake, CTest and the package query replaced
# by stand-ins: how many tests each asks CTest to run at once, and what a run that leaves files
# in its temporary folder comes to.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-scripts-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tools" "$scratch/build" "$scratch/tmp"
# Every package counts as installed, so nothing is installed.
cat > "$scratch/tools/dpkg-query" <<'STUB'
#!/bin/sh
for argument; do
    case $argument in -*) ;; *) echo "$argument install ok installed" ;; esac
done
STUB
printf '#!/bin/sh\n' > "$scratch/tools/cmake"
# Notes its arguments; with LEAVE set, leaves a file in its temporary folder as a test might.
cat > "$scratch/tools/ctest" <<STUB
#!/bin/sh
echo "\$@" > "$scratch/ctest-arguments"
[ -z "\${LEAVE:-}" ] || touch "\$TMPDIR/\$LEAVE"
STUB
chmod +x "$scratch/tools/"*

failures=0
fail() {
    echo "row $row (${cases[$row]}): $1"
    cat "$scratch/out"
    failures=$((failures + 1))
}
# script, JOBS, CTEST_PARALLEL_LEVEL, what CTest leaves ("-": unset or nothing), and the -j
# value CTest gets ("refused": CTest does not run, "left": the run fails naming the file)
cases=(
    "test - - - $(nproc)"
    "test 2 - - 2"
    "test - 5 - 5"
    "test 2 5 - 5"
    "test x - - refused"
    "test 0 - - refused"
    "test 2 - suite-test-Ab12Cd left"
    "test-sanitized - - - $(nproc)"
    "test-sanitized 2 - - 2"
    "test-sanitized - 5 - 5"
    "test-sanitized 2x - - refused"
    "test-sanitized 2 - suite-test-Ab12Cd left"
)
for row in "${!cases[@]}"; do
    read -r script jobs level leave expected <<< "${cases[$row]}"
    rm -f "$scratch/ctest-arguments"
    settings=(-u JOBS -u CTEST_PARALLEL_LEVEL -u LEAVE "PATH=$scratch/tools:$PATH"
        "BUILD_DIR=$scratch/build" "TMPDIR=$scratch/tmp")
    [ "$jobs" = - ] || settings+=("JOBS=$jobs")
    [ "$level" = - ] || settings+=("CTEST_PARALLEL_LEVEL=$level")
    [ "$leave" = - ] || settings+=("LEAVE=$leave")
    status=0
    env "${settings[@]}" "$top/scripts/$script" > "$scratch/out" 2>&1 || status=$?
    if [ -n "$(ls -A "$scratch/tmp")" ]; then
        fail "the temporary folder holds $(ls -A "$scratch/tmp")"
        rm -rf "${scratch:?}/tmp/"*
    fi
    got=$(sed -n 's/.*-j \([^ ]*\).*/\1/p' "$scratch/ctest-arguments" 2> /dev/null || true)
    case $expected in
    refused)
        if [ $status -eq 0 ] || [ -n "$got" ] || ! grep -q JOBS "$scratch/out"; then
            fail "not refused with a message"
        fi
        ;;
    left)
        if [ $status -eq 0 ] || ! grep -q "$leave" "$scratch/out"; then
            fail "exit $status, without naming $leave"
        fi
        ;;
    *)
        if [ $status -ne 0 ] || [ "$got" != "$expected" ]; then
            fail "-j \"$got\", wanted $expected (exit $status)"
        fi
        ;;
    esac
done
[ $failures -eq 0 ]
