#!/bin/sh
# A built man page renders with man-db and groff without a single warning.
# usage: check_render.sh PAGE
page=$1
command -v man >/dev/null || { echo "man not found: install the Debian package man-db"; exit 1; }
[ -s "$page" ] || { echo "$page: no such page (the man target builds it)"; exit 1; }
# Narrow and wide, since a table or a long word may only overflow at one of them.
for width in 80 200; do
  if ! errors=$(LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null); then
    echo "$page: man failed at width $width: $errors"
    exit 1
  fi
  if [ -n "$errors" ]; then
    echo "$page: warnings at width $width:"
    echo "$errors"
    exit 1
  fi
done
echo "$page renders without warnings"
