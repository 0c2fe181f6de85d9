#!/bin/sh
# Renders one manual page as man shows it on an 80-column terminal and fails on any warning
# of the formatter. Exit 77 (skipped) where man is not installed.
page=$1
command -v man >/dev/null 2>&1 || { echo "man is not installed: skipped"; exit 77; }
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "$page: man ended with $status"
  echo "$warnings"
  exit 1
fi
echo "$page renders without warnings"
