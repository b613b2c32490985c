#!/usr/bin/env bash
# Two or three copies of the program on one BBS at once:
# - a large DAILYLMT.DAT (doubled CRs throughout): a second copy starts at offsets
#   spread over the first one's cleaning and is killed (SIGKILL) the moment the file is
#   first replaced, or in every other try part way through its own cleaning;
#   DAILYLMT.DAT must be its old or its complete cleaned content after every try, and a
#   later run must leave it cleaned with no temporary file;
# - three copies make the Sysop menus of 100 levels at once, one of them killed part way:
#   every display file must be whole (the content all copies write), and a later run
#   must leave no temporary file.
# Prints the tries and the files lost or damaged.
# Usage: concurrency_test.sh PROGRAM
set -uo pipefail
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/common.sh"

tries=16

# --- the cleaning, two copies ------------------------------------------------------------
site="$scratch/site"
make_tree "$site"
perl -e 'binmode STDOUT; print "$_,5,60,1000\r\r\n" for 1 .. 100;
  print "9999,0,0,0,a line that only makes the file big\r\r\n" x 2000000' >"$scratch/old.dat"
perl -pe 's/\r\r\n/\r\n/g' "$scratch/old.dat" >"$scratch/cleaned.dat"
old_sum=$(sha1sum <"$scratch/old.dat")
cleaned_sum=$(sha1sum <"$scratch/cleaned.dat")
echo "DAILYLMT.DAT: $(stat -c %s "$scratch/old.dat") bytes with doubled CRs"

# How long one start-up takes, to spread the offsets over it.
cp "$scratch/old.dat" "$site/bbs/DAILYLMT.DAT"
t0=${EPOCHREALTIME/[.,]/}
(cd "$site" && bounded "$PROGRAM" </dev/null >/dev/null 2>&1)
span_us=$((${EPOCHREALTIME/[.,]/} - t0))
echo "one start-up: $((span_us / 1000)) ms"

damaged=0
for ((i = 0; i < tries; i++)); do
  cp "$scratch/old.dat" "$site/bbs/DAILYLMT.DAT"
  rm -f "$site/bbs/DAILYLMT.NEW"
  inode=$(stat -c %i "$site/bbs/DAILYLMT.DAT")
  (cd "$site" && exec "$PROGRAM" </dev/null >"$scratch/first.screen" 2>&1) &
  first=$!
  offset_us=$((span_us * i / tries))
  sleep "$(awk -v us="$offset_us" 'BEGIN { printf "%.6f", us / 1e6 }')"
  (cd "$site" && exec "$PROGRAM" </dev/null >"$scratch/second.screen" 2>&1) &
  second=$!
  if ((i % 2 == 0)); then
    # The moment the file is first replaced (or both have ended without a replacement).
    for ((w = 0; w < 20000; w++)); do
      [[ $(stat -c %i "$site/bbs/DAILYLMT.DAT" 2>/dev/null) != "$inode" ]] && break
      kill -0 "$first" 2>/dev/null || kill -0 "$second" 2>/dev/null || break
    done
  else
    # Part way through its own cleaning, which takes as long as the first one's.
    sleep "$(awk -v us="$((span_us / 2))" 'BEGIN { printf "%.6f", us / 1e6 }')"
  fi
  kill -KILL "$second" 2>/dev/null
  wait "$second" 2>/dev/null
  wait "$first"
  first_status=$?
  sum=$(sha1sum <"$site/bbs/DAILYLMT.DAT")
  if [[ $sum != "$old_sum" && $sum != "$cleaned_sum" ]]; then
    damaged=$((damaged + 1))
    fault "try $i (offset $((offset_us / 1000)) ms): DAILYLMT.DAT is neither old nor cleaned ($(stat -c %s "$site/bbs/DAILYLMT.DAT") bytes)"
  fi
  # More than 100 levels: the warning about the lines ignored makes the status 2.
  [[ $first_status == 2 ]] || fault "try $i: the first copy ended with status $first_status"
done
# A later run finishes the work and removes what a killed copy left.
(cd "$site" && bounded "$PROGRAM" </dev/null >/dev/null 2>&1)
[[ $(sha1sum <"$site/bbs/DAILYLMT.DAT") == "$cleaned_sum" ]] || fault "the later run did not leave DAILYLMT.DAT cleaned"
[[ -e $site/bbs/DAILYLMT.NEW ]] && fault "DAILYLMT.NEW left after the later run"
echo "cleaning, two copies: $tries tries, BBS files lost or damaged: $damaged"

# --- the display files, three copies ----------------------------------------------------------
gen="$scratch/gen"
make_tree "$gen"
perl -e 'binmode STDOUT; print $_ * 10, ",5,60\r\n" for 1 .. 100' >"$gen/bbs/DAILYLMT.DAT"
perl -e 'binmode STDOUT; print "K,\"Command number $_\",X,", ($_ * 7) % 1000 + 1, ",Y\r\n" for 1 .. 599' \
  >"$gen/bbs/SFSYSOP.MNU"
ref="$scratch/ref"
cp -a "$gen" "$ref"
(cd "$ref" && printf '5y ' | bounded "$PROGRAM" >/dev/null 2>&1)
declare -A want=()
while read -r sum path; do want[${path#./}]=$sum; done < <(cd "$ref/display" && find . -type f -name '*.???' ! -name PNLWRT.LCK -exec sha1sum {} +)
echo "reference run: ${#want[@]} display files"

lost=0
for ((i = 0; i < tries; i++)); do
  rm -rf "$gen/display" && mkdir -p "$gen/display"
  pids=()
  for c in 1 2 3; do
    (cd "$gen" && printf '5y ' | exec "$PROGRAM" >"$scratch/gen$c.screen" 2>&1) &
    pids+=($!)
  done
  sleep "0.0$((i % 10))"
  kill -KILL "${pids[$((i % 3))]}" 2>/dev/null
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  for name in "${!want[@]}"; do
    file="$gen/display/$name"
    if [[ ! -e $file ]]; then
      lost=$((lost + 1))
      fault "try $i: $name is missing though two copies ran to the end"
    elif [[ $(sha1sum <"$file" | cut -d' ' -f1) != "${want[$name]}" ]]; then
      lost=$((lost + 1))
      fault "try $i: $name is not whole"
    fi
  done
  (cd "$gen" && printf '5y ' | bounded "$PROGRAM" >/dev/null 2>&1)
  stray=$(cd "$gen/display" && find . -name '*.pwtmp')
  [[ -z $stray ]] || fault "try $i: left after a later run: $stray"
done
echo "display files, three copies: $tries tries, files lost or damaged: $lost"

echo "faults: $fault_count"
((fault_count == 0))
