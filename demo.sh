#!/bin/sh
# Build the programs, set up a demo board in build/demo-board and play the door in this
# terminal as a logged-in caller. Usage: ./demo.sh ["CALLER NAME"]
# Run it in two terminals with two names to play one board as two nodes.
set -e
cd "$(dirname "$0")"
echo "Building Kwazzle in build/ ..."
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

name=$(printf '%s' "${1:-DEMO CALLER}" | tr 'a-z' 'A-Z' | cut -c1-25)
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

# One node folder per caller, holding the door information a board would write for him.
node_dir="node-$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_')"
mkdir -p "$node_dir"
nodes=$(ls -d node-* | wc -l)
mark=$(printf '%s' "$nodes" | cut -c1)
sys="$node_dir/PCBOARD.SYS"
head -c 128 /dev/zero | tr '\0' ' ' > "$sys"
put() { dd of="$sys" bs=1 seek="$1" conv=notrunc status=none; }
printf 'Y' | put 11                    # colour graphics
printf '%-25s' "$name" | put 84        # the caller's name
printf '\074\000' | put 109           # 60 minutes left
printf '%s' "$mark" | put 125          # node mark for the play lock

KWAZZLE_CHARSET=utf8 exec "$top/build/bin/kwazzle" KWAZZLE.CNF "$node_dir"
