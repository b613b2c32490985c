#!/usr/bin/env bash
# Killed mid-way: the program cleans a large DAILYLMT.DAT and SFDOOR.MNU (doubled CRs
# throughout) and makes the Doors and Sysop menus of 100 levels; SIGKILL stops it at
# points spread over the whole run. After every kill each BBS file must be its old or
# its complete cleaned content, each display file absent, old or complete new, and the
# only extra files the program's own temporary names; a later full run must leave
# everything finished and no temporary file behind.
# Usage: kill_test.sh PROGRAM
set -uo pipefail
PROGRAM=$1
source "$(dirname "$0")/common.sh"

kill_points=24
recover_every=6
# Start-up warning (more than 100 levels), Doors run, its closing key, Sysop run, key.
keys=" 1y 5y "

pristine="$scratch/pristine"
make_tree "$pristine"
# About 10 MB each; the first 100 lines are the levels, the rest only make the file big.
# The same files with single CRs are what a finished cleaning must leave.
cleaned="$scratch/cleaned"
mkdir -p "$cleaned"
big_files() {
  local dir=$1 lineEnd=$2
  perl -e 'binmode STDOUT; $e = $ARGV[0];
    print "$_,5,60,1000$e\n" for 1 .. 100;
    print "9999,0,0,0,a line that only makes the file big$e\n" x 230000' "$lineEnd" >"$dir/DAILYLMT.DAT"
  perl -e 'binmode STDOUT; $e = $ARGV[0];
    print "Door number $_,S=" . ($_ * 7) . "$e\n" for 1 .. 30;
    print "A door record past the first 24,S=1$e\n" x 260000' "$lineEnd" >"$dir/SFDOOR.MNU"
}
big_files "$pristine/bbs" $'\r\r'
big_files "$cleaned" $'\r'
# Old display files, which a kill must leave either old or wholly new.
old_display=(SFDR10.CLR SFDR10.BBS SFDR55.BBS SOP50.CLR SOP50.BBS SOP100.CLR)
for f in "${old_display[@]}"; do printf 'old %s\r\n' "$f" >"$pristine/display/$f"; done
pristine_sums=$(cd "$pristine" && find . -type f -exec sha1sum {} + | sort)

# The reference: one whole run, timed.
ref="$scratch/ref"
cp -a "$pristine" "$ref"
start=$(date +%s%N)
run_program "$ref" "$keys"
run_ns=$(($(date +%s%N) - start))
# More than 100 levels: the warning about the lines ignored makes the status 2.
[[ $status == 2 ]] || fault "the whole run ended with status $status, not 2"
for f in DAILYLMT.DAT SFDOOR.MNU; do
  cmp -s "$ref/bbs/$f" "$cleaned/$f" || fault "the whole run did not leave $f cleaned"
done
ref_display_count=$(find "$ref/display" -type f ! -name PNLWRT.LCK | wc -l)
((ref_display_count == 400)) || fault "the whole run left $ref_display_count display files, not 400"

# Allowed content of every file, by name: its old sum and its finished sum.
declare -A old_sum new_sum
while read -r sum path; do old_sum[${path#./}]=$sum; done < <(cd "$pristine" && find . -type f -exec sha1sum {} +)
while read -r sum path; do new_sum[${path#./}]=$sum; done < <(cd "$ref" && find . -type f -exec sha1sum {} +)

damaged=0
leftovers=0
# check_tree DIR WHEN: every file is old, finished or a temporary file of the program,
# and no file of the BBS is missing.
check_tree() {
  local dir=$1 when=$2 sum path name
  local -A seen=()
  for path in bbs/DAILYLMT.DAT bbs/SFDOOR.MNU; do
    [[ -f $dir/$path ]] || continue
    seen[$path]=1
    if ! cmp -s "$dir/$path" "$pristine/$path" && ! cmp -s "$dir/$path" "$cleaned/${path#bbs/}"; then
      damaged=$((damaged + 1))
      fault "$when: $path is neither its old nor its cleaned content"
    fi
  done
  while read -r sum path; do
    path=${path#./}
    seen[$path]=1
    case $path in
      display/*.pwtmp | bbs/DAILYLMT.NEW | bbs/SFDOOR.NEW) leftovers=$((leftovers + 1)) ;;
      *)
        if [[ $sum != "${old_sum[$path]:-none}" && $sum != "${new_sum[$path]:-none}" ]]; then
          damaged=$((damaged + 1))
          fault "$when: $path is neither its old nor its complete new content"
        fi
        ;;
    esac
  done < <(cd "$dir" && find . -type f ! -name DAILYLMT.DAT ! -name SFDOOR.MNU -exec sha1sum {} +)
  for path in "${!old_sum[@]}"; do
    [[ $path == bbs/* || $path == PNLWRT.CFG ]] || continue
    [[ -n ${seen[$path]:-} ]] || { damaged=$((damaged + 1)); fault "$when: $path is missing"; }
  done
}

# check_finished DIR WHEN: after a whole run, everything is new and nothing is left over.
check_finished() {
  local dir=$1 when=$2
  local stray
  stray=$( (cd "$dir" && find . -name '*.pwtmp' -o -name '*.NEW') )
  [[ -z $stray ]] && [[ $status == 2 ]] || fault "$when: status $status, left behind: $stray"
  for f in DAILYLMT.DAT SFDOOR.MNU; do
    cmp -s "$dir/bbs/$f" "$cleaned/$f" || fault "$when: $f is not cleaned"
  done
  diff -rq "$dir/display" "$ref/display" >/dev/null || fault "$when: the display files differ from a whole run"
}

work="$scratch/work"
cp -a "$pristine" "$work"
recoveries=0
for ((i = 0; i < kill_points; i++)); do
  # Each kill starts from the old BBS files and old display files; the leftovers of
  # the kill before stay, so the next run also starts over a left-over temporary file.
  # The BBS files are copies of their own: a BBS file with other names (hard links) is
  # read as cleaned and left as it is.
  for f in DAILYLMT.DAT SFDOOR.MNU; do cp --remove-destination "$pristine/bbs/$f" "$work/bbs/$f"; done
  for f in "${old_display[@]}"; do ln -f "$pristine/display/$f" "$work/display/$f"; done
  delay_ns=$((run_ns * i / kill_points))
  delay=$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))
  (cd "$work" && exec "$PROGRAM" < <(printf '%s' "$keys") >/dev/null 2>&1) &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  check_tree "$work" "kill $((i + 1)) after ${delay}s"
  if (((i + 1) % recover_every == 0)); then
    run_program "$work" "$keys"
    check_finished "$work" "run after kill $((i + 1))"
    recoveries=$((recoveries + 1))
  fi
done
[[ $pristine_sums == "$(cd "$pristine" && find . -type f -exec sha1sum {} + | sort)" ]] ||
  fault "an old file was changed in place (its hard link changed)"

echo "whole run: $((run_ns / 1000000)) ms; kill points tried: $kill_points, files lost or damaged: $damaged"
echo "temporary files found after kills: $leftovers; runs after a kill: $recoveries, all finished with none left"
echo "faults: $fault_count"
((fault_count == 0))
