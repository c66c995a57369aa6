#!/bin/sh
# Each man page documents every long option and every command that its program's --help
# lists, and every option that a command's own help (PROGRAM COMMAND --help) lists.
# usage: check_options.sh PROGRAM PAGE [PROGRAM PAGE]...
set -u
. "$(dirname "$0")/man_text.sh"
failed=0
while [ $# -ge 2 ]; do
  program=$1
  page=$2
  shift 2
  if ! help=$("$program" --help); then
    echo "$program --help failed"
    failed=1
    continue
  fi
  [ -s "$page" ] || { echo "$page: no such page"; failed=1; continue; }
  text=$(man_text "$page")
  # Options begin a help line or stand in brackets ("wait [--timeout S]"); an option
  # named inside a sentence ("accept --name=value") is only an example.
  options=$(printf '%s\n' "$help" | grep -oE -- '(^ *|\[)--[a-z][a-z-]*' | tr -d ' [' | sort -u)
  # Commands and sources: help lines indented by two blanks that start with a word.
  commands=$(printf '%s\n' "$help" | sed -n 's/^  \([a-z][a-z]*\)\( .*\)*$/\1/p' | sort -u)
  [ -n "$options" ] || { echo "$program --help lists no options"; failed=1; }
  for command in $commands; do
    if own=$("$program" "$command" --help 2>/dev/null); then
      options="$options $(printf '%s\n' "$own" | grep -oE -- '(^ *|\[)--[a-z][a-z-]*' | tr -d ' [')"
    fi
  done
  options=$(printf '%s\n' $options | sort -u)
  for option in $options; do
    if ! printf '%s\n' "$text" | grep -q -e "$option\\([^a-z-]\\|\$\\)"; then
      echo "$page does not document $option of $program --help"
      failed=1
    fi
  done
  for command in $commands; do
    if ! printf '%s\n' "$text" | grep -q -E "^ +$command( |\$)"; then
      echo "$page has no entry for the command $command of $program --help"
      failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "every option and command of --help is in its page"
exit $failed
