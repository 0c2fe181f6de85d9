#!/bin/sh
# The README's pictures: tools/make-pictures.sh still makes each of them from real door runs,
# and each matches the one committed in docs/.   tools/pictures_test.sh BUILD_DIR
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
"$top/tools/make-pictures.sh" "$1" "$made" >/dev/null
status=0
for picture in banner puzzle scoreboard; do
  if ! grep -q '</svg>' "$made/$picture.svg" 2>/dev/null; then
    echo "pictures: no $picture.svg was made"
    status=1
  elif ! cmp -s "$made/$picture.svg" "$top/docs/$picture.svg"; then
    echo "pictures: docs/$picture.svg differs from what the door shows now;" \
         "tools/update-screens.sh makes it again"
    diff "$top/docs/$picture.svg" "$made/$picture.svg" | head -20 || true
    status=1
  fi
done
exit $status
