#!/usr/bin/env bash
# A generation run keeps the display directory locked until its last display file is in
# place: the run is held as that file takes its name (the shim, as another program
# saving a file would, writes into a FIFO that this script empties only after looking),
# and another copy's try for the lock must then find it taken.
# Prints the runs tried and the times the lock was found free.
# Usage: locks_held_test.sh PROGRAM SHIM SANITIZED (ON for a sanitizer build)
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
if ! command -v flock >/dev/null; then
  echo "skipped: flock is missing"
  exit 77
fi
shim_under_sanitizer "${3:-OFF}"

# More than a pipe holds, so the shim's write stops until it is read.
hold_text=$(head -c 100000 /dev/zero | tr '\0' x)
fifo="$scratch/hold"
mkfifo "$fifo"
# Open for reading and writing: the shim's open does not wait, its write does.
exec 3<>"$fifo"

# name | keys | the last display file written | the call that puts it in place: rename
# over an old file, link for a new one
cases=(
  "sysop|5y |SOP20.BBS|rename"
  "doors|1y |SFDR20.BBS|link"
)
tried=0
free=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name keys last call <<<"$entry"
  dir="$scratch/$name"
  make_tree "$dir"
  [[ $call == rename ]] && printf 'old\r\n' >"$dir/display/$last"
  (cd "$dir" && printf '%s' "$keys" |
    env LD_PRELOAD="$SHIM" PW_FAIL_PATH="$last" PW_FAIL_CALL="$call" PW_FAIL_NTH=1 \
      PW_FAIL_ERRNO=TOUCH PW_FAIL_TOUCH="$fifo" PW_FAIL_TOUCH_TEXT="$hold_text" \
      "$PROGRAM" >"$dir.screen" 2>&1) &
  pid=$!
  held=0
  for ((w = 0; w < 1500; w++)); do
    if read -r -t 0 -u 3; then
      held=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  tried=$((tried + 1))
  if ((held == 0)); then
    fault "$name: the run was not held at the $call of $last"
    kill "$pid" 2>/dev/null
  elif flock -n "$dir/display/PNLWRT.LCK" true; then
    free=$((free + 1))
    fault "$name: the display directory's lock was free while $last was put in place"
  fi
  ((held)) && head -c ${#hold_text} <&3 >/dev/null
  wait "$pid"
  status=$?
  [[ $status == 0 ]] || fault "$name: exit status $status"
  [[ -s $dir/display/$last ]] || fault "$name: $last was not written"
  if ((fault_count > 0)); then
    echo "--- screen of $name:"
    cat "$dir.screen"
  fi
done
exec 3>&-

echo "runs held at their last file: $tried, display lock found free: $free"
echo "faults: $fault_count"
((fault_count == 0))
