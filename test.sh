#!/bin/sh
# Build everything and run every test. BUILD_DIR and CMAKE_ARGS choose another build.
set -e
cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)"
