#!/bin/sh
# orvalisview-settings(5) describes exactly the values the program reads, in its order,
# each with the unit that --print-settings gives it and the default that it takes
# without a settings file (--print-settings writes nothing).
# usage: check_settings_page.sh ORVALISVIEW PAGE
set -u
program=$1
page=$2
. "$(dirname "$0")/man_text.sh"
screen_height=600

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/run"
if ! ORVALIS_RUNTIME_DIR="$tmp/run" "$program" --print-settings --root "$tmp/root" \
    --screen 800x$screen_height >"$tmp/printed" 2>"$tmp/stderr"; then
  echo "$program --print-settings failed:"
  cat "$tmp/stderr"
  exit 1
fi
registry=$tmp/root/registry/HKLM.reg
[ ! -e "$registry" ] || { echo "$registry: written by --print-settings"; exit 1; }
grep -v ' (no settings file; ' "$tmp/printed" | sed 's/^/not marked as a default: /'
if grep -qv ' (no settings file; ' "$tmp/printed"; then exit 1; fi

# Each value's default: "default D;" where the start changed it, else the value itself.
sed -e 's/^\([A-Za-z0-9_]*\) = .*(no settings file; default \(-\{0,1\}[0-9]*\);.*/\1|\2/' \
  -e 's/^\([A-Za-z0-9_]*\) = \(-\{0,1\}[0-9][0-9]*\|"[^"]*"\).*/\1|\2/' \
  "$tmp/printed" >"$tmp/defaults"
# The lines without the note, "Name = value[ unit| (0xBBGGRR)]".
sed 's/ (no settings file; [^)]*)$//' "$tmp/printed" >"$tmp/plain"
# "Name = value[ unit| (0xBBGGRR)]" -> "Name|unit", colours as the unit "colour".
sed -n -e 's/^\([A-Za-z0-9_]*\) = [^ ]* (0x[0-9A-F]*)$/\1|colour/p' \
  -e 's/^\([A-Za-z0-9_]*\) = -\{0,1\}[0-9][0-9]* \([a-z ]*\)$/\1|\2/p' \
  -e 's/^\([A-Za-z0-9_]*\) = \(-\{0,1\}[0-9][0-9]*\|"[^"]*"\)$/\1|/p' \
  "$tmp/plain" >"$tmp/program_units"
[ -s "$tmp/program_units" ] || { echo "--print-settings printed no values"; exit 1; }
cut -d'|' -f1 "$tmp/program_units" >"$tmp/program_names"
if [ "$(wc -l <"$tmp/program_names")" -ne "$(wc -l <"$tmp/printed")" ]; then
  echo "lines of --print-settings not understood:"
  awk -F' = ' 'NR == FNR { known[$1] = 1; next } !($1 in known)' "$tmp/program_names" \
    "$tmp/plain"
  exit 1
fi

[ -s "$page" ] || { echo "$page: no such page"; exit 1; }
# Each value is a term line "Name (number[, kind]; default D)" or "Name (string; default D)".
man_text "$page" |
  sed -n 's/^ *\([A-Za-z0-9_]*\) (\(number\|string\)\(, \([a-z ]*\)\)\{0,1\}; default \([^,)]*\).*/\1|\4|\5/p' \
  >"$tmp/page_entries"
cut -d'|' -f1 "$tmp/page_entries" >"$tmp/page_names"
if ! diff -u "$tmp/program_names" "$tmp/page_names" >"$tmp/diff"; then
  echo "$page does not list the values of $program --print-settings in its order"
  echo "(- only in the program, + only in the page):"
  cat "$tmp/diff"
  exit 1
fi

failed=0
while IFS='|' read -r name kind default; do
  # The unit: the page's kind where the program names one, and no unit where it names none.
  unit=$(sed -n "s/^$name|//p" "$tmp/program_units")
  case $kind in
    pixels | "quarter pixels" | colour) page_unit=$kind ;;
    *) page_unit= ;;
  esac
  if [ "$unit" != "$page_unit" ]; then
    echo "$name: the page gives it as \"$kind\", the program prints the unit \"$unit\""
    failed=1
  fi
  stored=$(sed -n "s/^$name|//p" "$tmp/defaults")
  case $default in
    H-*) expected=$((screen_height - ${default#H-})) ;;
    \"*\") expected=$default ;;
    *[!0-9A-Fa-fx-]* | "") echo "$name: cannot read the default \"$default\" of the page"
             failed=1; continue ;;
    *) expected=$((default)) ;;
  esac
  if [ "$stored" != "$expected" ]; then
    echo "$name: the page says default $default ($expected), the program takes $stored"
    failed=1
  fi
done <"$tmp/page_entries"
[ $failed -eq 0 ] || exit 1
echo "$page lists all $(wc -l <"$tmp/page_names") values with their units and defaults"
