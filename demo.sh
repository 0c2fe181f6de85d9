#!/bin/sh
# Build the programs, set up a demo board in build/demo-board and play the door in this
# terminal as a logged-in caller. Usage: ./demo.sh ["CALLER NAME"]
# Run it in two terminals with two names to play one board as two nodes; a second demo with
# a name already playing is refused, since both would share one node's door information.
set -e
cd "$(dirname "$0")"
. tools/demo-board.sh
demo_build

name=$(printf '%s' "${1:-DEMO CALLER}" | tr 'a-z' 'A-Z' | cut -c1-25)
demo_board_setup

# One node folder per caller, holding the door information a board would write for him. The
# lock on it is held for as long as this demo's door runs.
node_dir="node-$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_')"
mkdir -p "$node_dir"
exec 9>"$node_dir/demo.lock"
if ! flock -n 9; then
  echo "A demo for $name is already playing on this board."
  echo "Start this one with another name, e.g.: ./demo.sh \"SECOND CALLER\""
  exit 1
fi
nodes=$(ls -d node-* | wc -l)
mark=$(printf '%s' "$nodes" | cut -c1)
sys="$node_dir/PCBOARD.SYS"
head -c 128 /dev/zero | tr '\0' ' ' > "$sys"
put() { dd of="$sys" bs=1 seek="$1" conv=notrunc status=none; }
printf 'Y' | put 11                    # colour graphics
printf '%-25s' "$name" | put 84        # the caller's name
printf '\074\000' | put 109           # 60 minutes left
printf "\\$(printf '%03o' "$nodes")" | put 111   # the node number
printf '%s' "$mark" | put 125          # node mark for the play lock

echo
echo "Starting the door as $name. Press Q at the Kwazzle menu to leave it."
echo
KWAZZLE_CHARSET=utf8 exec "$top/build/bin/kwazzle" KWAZZLE.CNF "$node_dir"
