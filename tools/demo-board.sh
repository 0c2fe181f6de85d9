# Shared by ./demo.sh and ./demo-server.sh (sourced, from the repository's top folder): build
# the programs and set up the demo board in build/demo-board. Afterwards the working folder is
# the board, and $top, $board and $share name the repository, the board and the shipped data.

demo_build() {
  if [ ! -x build/bin/kwazzle ]; then
    echo "Building Kwazzle in build/ (the first time takes a minute or two) ..."
  else
    echo "Bringing the build in build/ up to date ..."
  fi
  cmake -S . -B build >/dev/null
  # Only the programs: the tests are built by ./test.sh. The build's own progress shows.
  cmake --build build -j "$(nproc)" --target kwazzle kzadd kzsysop kzblt kzserve
}

demo_board_setup() {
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
}
