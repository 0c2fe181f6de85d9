#!/bin/sh
# Build the fuzz targets with clang into build-fuzz/ and run each for SECONDS (default 10) on a
# scratch copy of its seed corpus. A crash, a leak or undefined behaviour stops the run with the
# failing input saved in build-fuzz/findings/<target>/; reproduce it with
# build-fuzz/fuzz/<target> FILE. Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -e
cd "$(dirname "$0")/.."
seconds=${1:-10}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD_DIR:-build-fuzz}
CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" -DKWAZZLE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=${*:-$(ls fuzz/corpus)}
for target in $targets; do cmake --build "$build" -j "$(nproc)" --target "$target" >/dev/null; done
for target in $targets; do
  corpus=$(mktemp -d)
  findings="$build/findings/$target"
  mkdir -p "$findings"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 \
      -artifact_prefix="$findings/" "$corpus" >"$findings/log.txt" 2>&1; then
    tail -n 40 "$findings/log.txt"
    echo "fuzz: $target FAILED; input kept in $findings/"
    rm -rf "$corpus"
    exit 1
  fi
  grep -E '^(#[0-9]+ +DONE|Done)' "$findings/log.txt" | tail -n 1
  rm -rf "$corpus"
done
echo "fuzz: every target ran clean"
