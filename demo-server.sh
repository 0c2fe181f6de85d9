#!/bin/sh
# Build the programs, set up the demo board in build/demo-board (the one ./demo.sh plays) and
# serve it with kzserve on 127.0.0.1: every telnet caller signs up or in and plays the door on
# a node of his own. Usage: ./demo-server.sh [PORT]   (default 2323; Ctrl-C stops it)
set -e
cd "$(dirname "$0")"
echo "Building Kwazzle in build/ ..."
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

port=${1:-2323}
top=$(pwd)
board="$top/build/demo-board"
share="$top/build/share/kwazzle"
mkdir -p "$board"
cd "$board"

# The door's folder: configuration, help files, and the puzzles loaded from the shipped list.
if [ ! -f KWAZZLE.CNF ]; then
  printf 'I\r\n80\r\n15\r\n5\r\n5\r\n0\r\n' > KWAZZLE.CNF
fi
cp "$share/KWZHELP" "$share/KWZHELPG" . 2>/dev/null || true
if [ ! -f WORDS.DAT ]; then
  cp "$share/WORDS.TXT" WORDS.TXT
  "$top/build/bin/kzadd" WORDS.TXT KWAZZLE.CNF >/dev/null
fi

echo "Play with: telnet 127.0.0.1 $port   (as many at once as there are nodes, 8)"
exec "$top/build/bin/kzserve" --listen "127.0.0.1:$port"
