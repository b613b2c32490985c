#!/usr/bin/env bash
# Signals and left-overs:
# - SIGTERM, SIGHUP, SIGINT and SIGQUIT at points spread over a run that cleans two
#   large BBS files and writes display files leave no temporary file, both where the
#   file system has unnamed files and where it has none (the shim refuses them, as
#   bindfs does), so the temporary files have names the handler must remove;
# - SIGKILL at the same points: the temporary files left are counted (printed, not
#   checked: a kill between naming the new file and its rename can leave one);
# - the next run that holds a directory's lock removes every left-over of the
#   program's temporary names there, not only those of the files it writes again,
#   and nothing else.
# Usage: signals_test.sh PROGRAM SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
shim_under_sanitizer "${3:-OFF}"

points=16
keys=" 1y 5y "
leftover_pattern='(\.NEW|\.pwtmp)$'

pristine="$scratch/pristine"
make_tree "$pristine"
perl -e 'binmode STDOUT; print "$_,5,60,1000\r\r\n" for 1 .. 50;
  print "9999,0,0,0,a line that only makes the file big\r\r\n" x 200000' >"$pristine/bbs/DAILYLMT.DAT"
perl -e 'binmode STDOUT; print "Door number $_,S=" . ($_ * 7) . "\r\r\n" for 1 .. 30;
  print "A door record past the first 24,S=1\r\r\n" x 200000' >"$pristine/bbs/SFDOOR.MNU"
# Old display files, so that replacements (not only new files) are under way.
for level in 10 20 30 40 50; do
  for f in "SFDR$level.CLR" "SOP$level.BBS"; do printf 'old\r\n' >"$pristine/display/$f"; done
done

# leftovers DIR: the program's temporary files under DIR.
leftovers() { (cd "$1" && find . -type f | grep -cE "$leftover_pattern" || true); }

ref="$scratch/ref"
cp -a "$pristine" "$ref"
start=$(date +%s%N)
run_program "$ref" "$keys"
run_ns=$(($(date +%s%N) - start))
[[ $status == 2 ]] || fault "the whole run ended with status $status, not 2"
echo "whole run: $((run_ns / 1000000)) ms"

# interrupt NAME SIGNAL ENV...: stops runs at the points with SIGNAL; prints the count of
# temporary files found after them in $found.
interrupt() {
  local name=$1 signal=$2
  shift 2
  found=0
  local work="$scratch/$name-$signal" i
  for ((i = 0; i < points; i++)); do
    rm -rf "$work"
    cp -a "$pristine" "$work"
    local delay_ns=$((run_ns * i / points))
    local delay
    delay=$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))
    (cd "$work" && exec env "$@" "$PROGRAM" < <(printf '%s' "$keys") >/dev/null 2>&1) &
    local pid=$!
    sleep "$delay"
    kill "-$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    found=$((found + $(leftovers "$work")))
    [[ -n ${PW_SIGNALS_DEBUG:-} ]] && (cd "$work" && find . -type f | grep -E "$leftover_pattern" | sed "s/^/  point $i: /")
  done
}

# The program opens its files by the configured relative paths: every path counts.
named=(LD_PRELOAD="$SHIM" PW_FAIL_PATH= PW_FAIL_UNNAMED=EOPNOTSUPP)
for signal in TERM HUP INT QUIT; do
  interrupt unnamed "$signal"
  echo "SIG$signal at $points points: $found temporary files left"
  ((found == 0)) || fault "SIG$signal left $found temporary files"
  interrupt named "$signal" "${named[@]}"
  echo "SIG$signal at $points points, no unnamed files: $found temporary files left"
  ((found == 0)) || fault "SIG$signal left $found named temporary files"
done
interrupt unnamed KILL
echo "SIGKILL at $points points: $found temporary files left"
interrupt named KILL "${named[@]}"
echo "SIGKILL at $points points, no unnamed files: $found temporary files left"

# --- the next run removes every left-over of the program's names -------------------------
dir="$scratch/leftovers"
make_tree "$dir"
printf '10,5,60\r\n20,5,60\r\n' >"$dir/bbs/DAILYLMT.DAT" # clean: only a left-over takes the lock
# The sysop's own files: a name that only ends like one of the program's, and a file
# named just the temporary ending, with no name before it.
own=(display/KEEP.TXT bbs/KEEP.NEW.TXT display/.pwtmp)
for f in bbs/DAILYLMT.NEW bbs/SFDOOR.NEW display/MAIN10.CLR.pwtmp display/SOP99.BBS.pwtmp \
  display/SOP10.CLR.pwtmp "${own[@]}"; do
  printf 'left\r\n' >"$dir/$f"
done
run_program "$dir" "5y  7"
[[ $status == 0 ]] || fault "the run over left-overs ended with status $status, not 0"
left=$(cd "$dir" && find . -type f ! -path ./display/.pwtmp | grep -E "$leftover_pattern" | sort | tr '\n' ' ')
[[ -z $left ]] || fault "left-overs not removed: $left"
for f in "${own[@]}"; do
  [[ -f $dir/$f ]] || fault "$f, not a name of the program's, was removed"
done

echo "faults: $fault_count"
((fault_count == 0))
