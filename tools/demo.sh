#!/usr/bin/env bash
# tools/demo.sh [BUILD [DIR]]: the door at work on a sample board (make demo).
# Makes the board in DIR, or else in a fresh folder under $TMPDIR (/tmp) that
# is removed at the end unless KEEP=1; runs the unattended maintenance run and
# shows the start of AllFiles.Txt, then a caller's visit: on a terminal the
# newcomer drives it, after ENTER; otherwise a scripted tour through options 1
# to 6 runs, and a short visit of the SysOp purges.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
door=$build/vantorix
sample=$build/vantorix-sample
if [ $# -ge 2 ]; then
  board=$2
  keep=1
else
  board=$(mktemp -d "${TMPDIR:-/tmp}/vantorix-demo-XXXXXX")
  keep=${KEEP:-0}
  [ "$keep" = 1 ] || trap 'cd / && rm -rf "$board"' EXIT
fi
"$sample" "$board"
cd "$board"

# The door's screens end lines with LF CR; a pipe shows them plainly without
# the CR. After its first showing, the menu box is shortened to one line.
plain() { tr -d '\r'; }
short_menus() {
  awk '
    function flush() { for (i = 1; i <= n; i++) print held[i]; n = 0 }
    /^Vantorix v1\.10/ && !skipping { flush(); held[++n] = $0; next }
    n == 1 && $0 == "" { held[++n] = $0; next }
    n == 2 && /^Quick start for beginners/ {
      if (menus++ == 0) { flush(); print; next }
      print held[1]; print "   (the menu again)"; n = 0; skipping = 1; boxes = 0; next
    }
    skipping { if (/^\*---/ && ++boxes == 2) skipping = 2; else if (skipping == 2 && $0 == "") skipping = 0; next }
    { flush(); print }
    END { flush() }'
}

echo "== A sample board in $board"
echo "   4 file areas, 30 files, their evaluation records with the callers' votes,"
echo "   an activity log of the last four days (two of them scanned before),"
echo "   the settings Vantorix.Cfg (compensation 1.5, bias count 5)."
echo
echo "== The maintenance run: no Door.Sys and no UserRec.Bin here, so the door says"
echo "   so, scans Activity.Log into the records and writes AllFiles.Txt"
"$door" </dev/null | plain
echo
echo "== The start of AllFiles.Txt"
head -n 24 AllFiles.Txt | plain
echo

"$sample" --caller "$board"
if [ -t 0 ] && [ -t 1 ]; then
  echo "== Your visit: you are the caller JOHN SMITH, 40 downloads, 10 uploads."
  echo "   ENTER alone takes the option in brackets; try 2, then 3 to rate a file,"
  echo "   then 4 and 5. 0 leaves (option 6 is the SysOp's)."
  # The visit's screens would scroll the maintenance run away unread.
  read -r -p "   Press ENTER to begin the visit. " _ || true
  "$door"
  echo
  if [ "$keep" = 1 ]; then
    echo "== To visit as the SysOp, who may purge (option 6):"
    echo "   $sample --sysop $board && (cd $board && $door)"
  fi
else
  echo "== A caller's visit, scripted: JOHN SMITH, 40 downloads, 10 uploads, pages of 15 lines."
  echo "   He types 1 (product information) and ENTER; 2 (his downloads not rated yet)"
  echo "   and ENTER; ENTER for option 3 and ENTER for the file it offers, y and ENTER"
  echo "   (his vote, which earns downloads back) and ENTER; 4 (resort); 5 (the list"
  echo "   by rating) and ENTER after each page; 6, which only the SysOp may use, and"
  echo "   ENTER; 0 to leave."
  printf '1\r\r2\r\r\r\ry\r\r4\r5\r\r\r6\r\r0\r' | "$door" | plain | short_menus
  echo
  "$sample" --sysop "$board"
  echo "== The SysOp's visit: 6 purges the records of files that are not in Vantorix.Use"
  echo "   (OLDGAME.ZIP and GONE.TXT have left the board), then 0."
  printf '6\r0\r' | "$door" | plain | short_menus
fi
echo
if [ "$keep" = 1 ]; then
  echo "== Done; the board stays in $board"
else
  echo "== Done; the board in $board is removed again (KEEP=1 keeps it)"
fi
