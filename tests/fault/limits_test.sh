#!/usr/bin/env bash
# Runs that fit the limit of open files: with 64 descriptors at most (soft and hard, so
# raising the soft limit gains nothing), a run over 100 levels writes every display file
# of the area, in batches that fit, with status 0; a soft limit below the hard one is
# raised and the run is the same. With too few to open the lock file the run stops.
# Usage: limits_test.sh PROGRAM
set -uo pipefail
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/common.sh"

# "64 -n": soft and hard limit 64; "32 -Sn": the soft limit alone.
for limits in "64 -n" "32 -Sn"; do
  read -r soft which <<<"$limits"
  hard=$([[ $which == -n ]] && echo "$soft" || echo "unchanged")
  dir="$scratch/limit-$soft"
  make_tree "$dir"
  perl -e 'print "$_,5,60\r\n" for 1 .. 100' >"$dir/bbs/DAILYLMT.DAT"
  status=0
  (cd "$dir" && ulimit "$which" "$soft" && printf "5y 7" | "$PROGRAM") >"$dir.screen" 2>&1 ||
    status=$?
  [[ $status == 0 ]] || fault "limit $soft/$hard: exit status $status, not 0"
  made=$(find "$dir/display" -name 'SOP*' | wc -l)
  ((made == 200)) || fault "limit $soft/$hard: $made display files, not 200"
  joined_screen "$dir.screen" | grep -qF "Wrote 200 display files for 100 security levels." ||
    fault "limit $soft/$hard: the closing line does not count 200 files written"
  joined_screen "$dir.screen" | grep -qF "Too many open files" && fault "limit $soft/$hard: a file met the limit"
  echo "limit $soft (hard $hard): $made display files written, status $status"
done
# Too few descriptors to open even the lock file: the run must stop with the reason, not
# go on without its lock. The descriptors a run has open before the lock depend on what
# it inherits, so every limit around that point is tried; each run either makes its
# files or stops at a failure screen that gives the reason, and one of them meets the
# lock.
dir="$scratch/no-lock"
make_tree "$dir"
lock_stops=0
for soft in 3 4 5 6 7 8 9 10 11 12; do
  rm -f "$dir"/display/*
  status=0
  (cd "$dir" && ulimit -n "$soft" && "$PROGRAM" --make main) >"$dir.screen" 2>&1 || status=$?
  screen=$(joined_screen "$dir.screen")
  made=$(find "$dir/display" -name 'MAIN*' | wc -l)
  if ((status >= 126)); then
    echo "limit $soft: too low for the program to be loaded at all"
    continue
  elif grep -qF "to keep other copies out" <<<"$screen"; then
    grep -qF "Could not make PNLWRT.LCK to keep other copies out: Too many open files" <<<"$screen" ||
      fault "limit $soft: the lock is told without its reason"
    [[ $status == 1 ]] || fault "limit $soft: went on without its lock (status $status)"
    ((made == 0)) || fault "limit $soft: $made display files written without the lock"
    lock_stops=$((lock_stops + 1))
  elif [[ $status == 0 ]]; then
    ((made == 4)) || fault "limit $soft: status 0 with $made display files, not 4"
  else
    grep -qF "Too many open files" <<<"$screen" ||
      fault "limit $soft: status $status without the reason"
  fi
  echo "limit $soft: status $status, $made display files"
done
((lock_stops > 0)) || fault "no limit met the lock file: the test did not test"
echo "faults: $fault_count"
((fault_count == 0))
