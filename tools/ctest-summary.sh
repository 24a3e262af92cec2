#!/usr/bin/env bash
# tools/ctest-summary.sh [CTEST ARGUMENTS]: ctest in the current build
# directory, its output kept short (make test): the progress on one line (on a
# terminal the test running, elsewhere the share done), each test that does not
# pass with its output, then ctest's summary. Exits with ctest's status.
set -euo pipefail
terminal=0
[ -t 1 ] && terminal=1
ctest --output-on-failure "$@" 2>&1 | awk -v terminal="$terminal" '
  # The progress line stays open until another line is shown.
  function close_progress() { if (open) { printf "\n"; open = 0 } }
  function progress(done, total, name,    tenths) {
    if (terminal) {
      printf "\r%s", substr(done "/" total " " name, 1, 78) "\033[K"
      open = 1
    } else {
      if (!open) { printf "Tests:"; open = 1 }
      for (tenths = int(done * 10 / total); shown < tenths; shown++) printf " %d%%", (shown + 1) * 10
    }
    fflush()
  }
  /^ +Start +[0-9]+: / { next }
  # "3/354 Test  #76: Name ......   Passed    0.01 sec"; a test that does not
  # pass ends in "***Failed", "***Timeout" and the like.
  /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
    if (/ Passed +[0-9.]+ sec$/ || /\*\*\*Skipped /) {
      split($1, count, "/")
      progress(count[1], count[2], $4)
      next
    }
    close_progress()
    line = $0
    gsub(/ \.+ *| +/, " ", line)
    print line
    next
  }
  { close_progress(); print }
  END { close_progress() }'
