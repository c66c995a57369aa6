#!/usr/bin/env bash
# The layers of the sources, checked from their #include lines. Fails, naming the file
# and line, when
#  - a program folder includes an SDL, Cairo, Pango, GLib or POSIX system header (only
#    platform/ may);
#  - platform/ includes a program folder;
#  - a program folder includes one above it in the stack
#      protocol < core < settings < touch < render < gesture < perf < app;
#  - tools/ includes a program folder other than protocol/;
#  - a header of a program folder declares a mutable variable `extern` (state belongs to
#    the objects that are handed to the code using it; extern constants may stay).
# Usage: scripts/check_layers.sh [ROOT] (default: the checkout this script is in).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

stack=(protocol core settings touch render gesture perf app)
declare -A rank
for i in "${!stack[@]}"; do rank[${stack[$i]}]=$i; done

# System headers that belong behind platform/: the libraries' own, and POSIX's beyond
# the C and C++ standard libraries.
system_re='^(SDL|SDL2/|cairo|pango|glib|gio/|gobject/|harfbuzz/|hb\.h|hb-|fontconfig/|ft2build\.h|freetype/'
system_re+='|sys/|linux/|asm/|bits/|netinet/|arpa/|net/'
system_re+='|(unistd|fcntl|pthread|signal|poll|dlfcn|semaphore|sched|dirent|termios|spawn|mqueue|aio'
system_re+='|glob|fnmatch|grp|pwd|strings|syslog|libgen|netdb|utime|wordexp|mntent|endian|execinfo'
system_re+='|elf|link|ucontext|setjmp|iconv|langinfo|nl_types|regex|search|tar|utmpx|ftw|err|error'
system_re+='|malloc|alloca|features|getopt|paths|pty|shadow|ifaddrs|time)\.h$)'

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

findings=0
report() {  # file, line, include, why
  echo "$1:$2: #include $3: $4"
  findings=$((findings + 1))
}

# The top folder of a quoted include path, or empty.
include_folder() {
  case $1 in
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

check_file() {  # file, its layer (a stack folder, "platform" or "tools")
  local file=$1 layer=$2 number=0 line kind path target
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line =~ $include_re ]] || continue
    kind=${BASH_REMATCH[1]}
    path=${BASH_REMATCH[2]}
    if [ "$kind" = "<" ]; then
      if [ "$layer" != platform ] && [ "$layer" != tools ] && [[ $path =~ $system_re ]]; then
        report "$file" "$number" "<$path>" "a system header above platform/ (only platform/ may include it)"
      fi
      continue
    fi
    target=$(include_folder "$path")
    [ -n "$target" ] || continue
    case $layer in
      platform)
        if [ -n "${rank[$target]+x}" ] || [ "$target" = tools ]; then
          report "$file" "$number" "\"$path\"" "platform/ includes $target/, which is above it"
        fi
        ;;
      tools)
        if [ -n "${rank[$target]+x}" ] && [ "$target" != protocol ]; then
          report "$file" "$number" "\"$path\"" "tools/ may include only protocol/ of the program"
        fi
        ;;
      *)
        if [ "$target" = tools ]; then
          report "$file" "$number" "\"$path\"" "the program includes tools/"
        elif [ -n "${rank[$target]+x}" ] && [ "${rank[$target]}" -gt "${rank[$layer]}" ]; then
          report "$file" "$number" "\"$path\"" "$layer/ includes $target/, which is above it"
        fi
        ;;
    esac
  done <"$file"
}

extern_re='^[[:space:]]*extern[[:space:]]+'
extern_ok_re='^[[:space:]]*extern[[:space:]]+("C"|const[[:space:]]|constexpr[[:space:]])'

check_externs() {  # header of a program folder
  local file=$1 number=0 line
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line =~ $extern_re ]] || continue
    [[ $line =~ $extern_ok_re ]] && continue
    echo "$file:$number: $line: a mutable extern in a program header (hand the state over instead)"
    findings=$((findings + 1))
  done <"$file"
}

sources() {  # folder
  [ -d "$1" ] || return 0
  find "$1" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sort
}

for folder in "${stack[@]}" platform tools; do
  while IFS= read -r file; do
    [ -n "$file" ] && check_file "$file" "$folder"
  done < <(sources "$folder")
done

for folder in "${stack[@]}"; do
  while IFS= read -r file; do
    case $file in *.h) check_externs "$file" ;; esac
  done < <(sources "$folder")
done

if [ "$findings" -gt 0 ]; then
  echo "check_layers: $findings finding(s) break the layers"
  exit 1
fi
echo "check_layers: every include points down, no program header shares a mutable variable"
