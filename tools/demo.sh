#!/usr/bin/env bash
# Runs the door on a sample board in a scratch folder: first the unattended
# maintenance run, then a short caller visit.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
door="$root/$build/vantorix"
board=$(mktemp -d /tmp/vantorix-demo-XXXXXX)
"$root/$build/vantorix-sample" "$board"
echo "== Sample board in $board"
echo "== Maintenance run (no Door.Sys, no UserRec.Bin)"
(cd "$board" && "$door" </dev/null | tr -d '\r')
"$root/$build/vantorix-sample" --caller "$board"
echo
echo "== Caller visit (scripted: quit at once)"
(cd "$board" && printf '0\r' | "$door" | tr -d '\r')
echo
echo "== Done; the board stays in $board"
