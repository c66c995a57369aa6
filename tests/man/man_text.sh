# Sourced by the page checks: man_text PAGE prints the page as plain text, one line per
# paragraph (wide enough that no option or name is broken across lines).
man_text() {
  LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$1" 2>/dev/null
}
