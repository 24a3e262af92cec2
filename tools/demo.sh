#!/usr/bin/env bash
# Runs the door on a sample board in a scratch folder: first the unattended
# maintenance run, then a caller's visit, driven by the newcomer on a
# terminal and scripted otherwise.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
door="$root/$build/vantorix"
sample="$root/$build/vantorix-sample"
board=$(mktemp -d /tmp/vantorix-demo-XXXXXX)
"$sample" "$board"
cd "$board"

echo "== A sample board in $board"
echo "== The maintenance run: no Door.Sys and no UserRec.Bin in the directory"
"$door" </dev/null | tr -d '\r'
echo
echo "== The start of AllFiles.Txt"
head -n 24 AllFiles.Txt | tr -d '\r'

"$sample" --caller "$board"
echo
if [ -t 0 ] && [ -t 1 ]; then
  echo "== A caller's visit: you are JOHN SMITH; choose 0 to leave"
  "$door"
else
  echo "== A caller's visit, scripted: information, unrated downloads, a vote, leave"
  printf '1\r\r2\r\r3\r\ry\r\r0\r' | "$door" | tr -d '\r'
fi
echo
echo "== Done; the board stays in $board"
