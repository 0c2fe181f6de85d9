#!/bin/sh
# The benchmark suite. Builds a release build in build-bench (unless --build-dir names an
# existing one), makes fixture door folders of 1k, 10k, 100k and 1M players, 80, 1k and 32,767
# puzzles and phrase lists of 10k and 1M lines, runs each program and its floor program (the
# least program doing the same file work, bench/floor.h) side by side, and prints a Markdown
# table of medians, ratios to the floor and peak memory. With --pieces it then runs the Google
# Benchmark programs of the pieces (sort, record reads, output buffering).
#
#   bench/run.sh [--smoke] [--build-dir DIR] [--runs N] [--only TEXT] [--pieces]
#
#   --smoke      everything once at a tiny size (the CTest test BenchSmoke; times mean nothing)
#   --build-dir  use this build's build/bin and build/bench as they are
#   --runs N     paired runs per measure (default 5, 3 at 1M)
#   --only TEXT  only the measures whose name and size contain TEXT
#   --pieces     also the Google Benchmark programs (needs libbenchmark-dev)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=
pieces=
set --  "$@" --end
while [ "$1" != --end ]; do
  case $1 in
    --build-dir) build=$2; shift 2 ;;
    --pieces) pieces=yes; shift ;;
    *) set -- "$@" "$1"; shift ;;
  esac
done
shift  # --end

if [ -z "$build" ]; then
  build=$root/build-bench
  log=$(mktemp)
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
         cmake --build "$build" -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi
for program in "$build/bin/kwazzle" "$build/bench/kwazzle_bench" "$build/bench/kwazzle_floor" \
  "$build/bench/kwazzle_launch"; do
  [ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kwazzle-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

echo "Kwazzle benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)" >&2
"$build/bench/kwazzle_bench" --bin "$build/bin" --floor "$build/bench/kwazzle_floor" \
  --launch "$build/bench/kwazzle_launch" --work "$work" "$@"

if [ -n "$pieces" ]; then
  for program in "$build"/bench/*_benchmark; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" --benchmark_min_time=0.2
  done
fi
