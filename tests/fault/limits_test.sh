#!/usr/bin/env bash
# Runs that fit the limit of open files: with 64 descriptors at most (soft and hard, so
# raising the soft limit gains nothing), a run over 100 levels writes every display file
# of the area, in batches that fit, with status 0; a soft limit below the hard one is
# raised and the run is the same.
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
echo "faults: $fault_count"
((fault_count == 0))
