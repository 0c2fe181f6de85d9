#!/bin/sh
# Builds the Debian package from the build folder $1, unpacks it into a scratch folder and
# checks what it holds and that its programs run from there. Exit 77 (skipped) where the
# Debian tools are missing.
set -u
build=$1
version=$2
# What the package must hold: every program, and the manual page of each.
programs="kwazzle kzadd kzsysop kzblt kzserve"
pages="man6/kwazzle.6 man8/kzadd.8 man8/kzsysop.8 man8/kzblt.8 man8/kzserve.8"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$scratch/cpack.log"; fail "cpack made no .deb"; }
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x failed"
root=$scratch/root

for program in $programs; do
  [ -f "$root/usr/bin/$program" ] || fail "the package lacks /usr/bin/$program"
done
for file in usr/share/kwazzle/WORDS.TXT usr/share/kwazzle/KWZHELP usr/share/kwazzle/KWZHELPG \
            usr/share/kwazzle/KWAZZLE.CNF usr/share/doc/kwazzle/README.md; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for page in $pages; do
  [ -f "$root/usr/share/man/$page.gz" ] || [ -f "$root/usr/share/man/$page" ] ||
    fail "the package lacks the manual page $page"
done
# Nothing of the build's tests or benchmarks ships.
for file in "$root"/usr/bin/*; do
  case " $programs " in
    *" $(basename "$file") "*) ;;
    *) fail "the package holds a program it should not: $file" ;;
  esac
done

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*) ;;
  *) fail "Depends names no libc6: '$depends'" ;;
esac

# Run in a folder of their own, so nothing they might leave behind lands elsewhere.
mkdir "$scratch/run" && cd "$scratch/run" || fail "no scratch folder to run in"
for program in $programs; do
  shown=$("$root/usr/bin/$program" --version 2>&1 </dev/null)
  if [ "$shown" = "$program (Kwazzle) $version" ]; then
    echo "$program --version: $shown"
  else
    fail "$program --version printed '$shown'"
  fi
done
echo "package $(basename "$deb") holds the programs, data, manual pages and README; Depends: $depends"
