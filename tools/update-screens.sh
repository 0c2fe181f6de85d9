#!/bin/sh
# Rewrite the pinned screens (door/screens/*.screen) and the README's pictures (docs/*.svg)
# from the door as it is now, then show what changed: review that diff before committing it.
# BUILD_DIR chooses the build (default build).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" >/dev/null
tests="$BUILD_DIR/tests/screen_tests"
if [ ! -x "$tests" ]; then
  echo "update-screens: $tests was not built (libvterm and GoogleTest are needed)" >&2
  exit 1
fi

# Written anew, so a screen no test takes any more disappears (git checkout brings them back).
rm -f door/screens/*.screen
if ! run=$(KWAZZLE_UPDATE_SCREENS=1 "$tests" --gtest_brief=1 2>&1); then
  printf '%s\n' "$run" >&2
  echo "update-screens: the screen tests above fail for another reason than a changed screen" >&2
  exit 1
fi
# Compared once more: every screen must now match its file.
"$tests" --gtest_brief=1 >/dev/null
tools/make-pictures.sh "$BUILD_DIR" docs >/dev/null
echo "Pinned screens and pictures rewritten; what changed:"
git status --short door/screens docs
