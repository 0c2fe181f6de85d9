#!/bin/sh
# Make the README's pictures from real runs of the door: a board with a few phrases loaded by
# kzadd, a few callers who play, and then one caller's visits pictured at the title banner, in
# the middle of a puzzle, and at the scoreboard. Writes banner.svg, puzzle.svg and
# scoreboard.svg into OUT_DIR.
#   tools/make-pictures.sh [BUILD_DIR [OUT_DIR]]      (defaults: build and docs)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$top/docs}
for program in bin/kwazzle bin/kzadd tools/screen_picture; do
  if [ ! -x "$build/$program" ]; then
    echo "make-pictures: $build/$program is not built (the pictures need the tests' build)" >&2
    exit 1
  fi
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The door's own settings stay at their defaults: code page 437, the caller log in the board.
unset KWAZZLE_CHARSET KWAZZLE_IDLE_MINUTES KWAZZLE_CALLER_LOG KWAZZLE_LOCAL_COLOR \
      KWAZZLE_PAGE_LINES
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
cd "$board"
printf 'I\r\n8\r\n10\r\n5\r\n5\r\n0\r\n' > KWAZZLE.CNF
printf '%s\r\n' \
  "HAPPY BIRTHDAY" \
  "A PENNY SAVED IS A PENNY EARNED" \
  "FORTUNE FAVOURS THE BOLD" \
  "ALL THAT GLITTERS IS NOT GOLD" \
  "MANY HANDS MAKE LIGHT WORK" \
  "LOOK BEFORE YOU LEAP" \
  "THE EARLY BIRD CATCHES THE WORM" \
  "ROME WASN'T BUILT IN A DAY" > WORDS.TXT
"$build/bin/kzadd" WORDS.TXT KWAZZLE.CNF >/dev/null

# One visit on node 1 by the caller NAME (with colour), who types KEYS; the keys must lead the
# door to its end (the line stays open until then). The door's output goes to standard output.
visit() {
  mkdir -p node1
  sys=node1/PCBOARD.SYS
  head -c 128 /dev/zero | tr '\0' ' ' > "$sys"
  printf 'Y' | dd of="$sys" bs=1 seek=11 conv=notrunc status=none
  printf '%-25s' "$1" | dd of="$sys" bs=1 seek=84 conv=notrunc status=none
  printf '\074\000' | dd of="$sys" bs=1 seek=109 conv=notrunc status=none
  printf '1' | dd of="$sys" bs=1 seek=125 conv=notrunc status=none
  rm -f keys
  mkfifo keys
  timeout 60 "$build/bin/kwazzle" KWAZZLE.CNF "$board/node1" < keys &
  door=$!
  exec 3> keys
  printf '%b' "$2" >&3
  if ! wait "$door"; then
    echo "make-pictures: the visit of $1 did not end well" >&2
    exit 1
  fi
  exec 3>&-
}

visit "MARY JONES" ' 4\rTLSZq\r' >/dev/null
visit "BOB O'HARA" ' 4\rAOGZq\r' >/dev/null
visit "SUE ELLEN SMITH" ' 2\rENAPZq\r' >/dev/null
visit "KIM LEE" ' 1\rHAPYBIRTDq\r' >/dev/null
visit "PETER VAN DYKE" ' 5\rAKEZq\r' >/dev/null
visit "JOHN SMITH" ' 4\rIEZq\r' > play.out
visit "JOHN SMITH" ' s\r\rq\r' > scores.out

picture() {
  name=$1
  shift
  "$build/tools/screen_picture" "$@" > "$out/$name.svg"
}
picture banner --upto '...Hit any key to start...' < scores.out
picture puzzle --upto 'Command? ' --upto ' seconds to guess a letter: ' \
  --upto ' seconds to guess a letter: ' < play.out
picture scoreboard --upto 'Press (Enter) to continue: ' < scores.out
echo "make-pictures: banner.svg, puzzle.svg and scoreboard.svg in $out"
