#!/usr/bin/env bash
# Hostile input: NUL bytes, a 100 MB line without a line end, 10 million empty fields,
# 200,000 levels, binary garbage and every byte value in a level text. The program must
# run through with the results the reading rules give, and its peak resident size
# (printed) must not grow with the size of its input.
# Usage: hostile_input_test.sh PROGRAM SANITIZED
set -uo pipefail
PROGRAM=$1
sanitized=${2:-OFF}
source "$(dirname "$0")/../fault/common.sh"

if [[ -x /usr/bin/time ]]; then
  have_time=1
else
  have_time=0
  echo "note: /usr/bin/time is missing; peak resident sizes are not measured"
fi
# A growth beyond this between a small and a 100 times bigger input is a buffer that
# follows the input (the reader keeps at most 64 KiB of a field).
max_growth_kb=4096

# run_measured DIR KEYS: run_program with the peak resident size in $rss_kb.
run_measured() {
  if ((have_time)); then
    runner=(/usr/bin/time -f %M -o "$1.rss")
    run_program "$1" "$2"
    rss_kb=$(tail -1 "$1.rss")
    runner=()
  else
    run_program "$1" "$2"
    rss_kb=0
  fi
}
screen_has() { joined_screen "$1.screen" | grep -qF "$2"; }
# A whole line of the screen, trailing blanks aside.
screen_line() { grep -qxE "$2 *" "$1.screen"; }

# compare_sizes NAME SMALL-KB BIG-KB
compare_sizes() {
  echo "$1: peak resident size $2 KB with the small input, $3 KB with the big one"
  if [[ $sanitized == ON ]]; then
    echo "  (not compared: the sanitizer's quarantine keeps freed memory)"
  elif ((have_time && $3 - $2 > max_growth_kb)); then
    fault "$1: memory grew by $(($3 - $2)) KB with the input"
  fi
}

# A line of N bytes without a line end, in a command menu and in DAILYLMT.DAT.
long_line() {
  local dir=$1 bytes=$2
  make_tree "$dir"
  { printf '10,'; head -c "$bytes" /dev/zero | tr '\0' x; } >"$dir/bbs/DAILYLMT.DAT"
  { printf 'A,'; head -c "$bytes" /dev/zero | tr '\0' y; } >"$dir/bbs/SFSYSOP.MNU"
}
long_line "$scratch/line-small" 1000000
long_line "$scratch/line-big" 100000000
for size in small big; do
  dir="$scratch/line-$size"
  run_measured "$dir" "5y "
  declare "line_$size=$rss_kb"
  # The record's level is missing, read as 0: a warning, so Exit ends with 2.
  [[ $status == 2 ]] || fault "long line ($size): status $status, not 2"
  joined_screen "$dir.screen" | grep -qF 'SFSYSOP.MNU line 1: the level of "yyyy' ||
    fault "long line ($size): the missing level is not told"
  screen_line "$dir" "Total Security Levels:  1" || fault "long line ($size): not one level"
  screen_line "$dir" "Total Sysop Menu Commands:  1" || fault "long line ($size): not one command"
  [[ -f $dir/display/SOP10.CLR ]] || fault "long line ($size): SOP10.CLR was not written"
  # The label is cut to the cell: the display file stays small.
  (($(stat -c %s "$dir/display/SOP10.BBS") < 4096)) || fault "long line ($size): SOP10.BBS is too big"
done
compare_sizes "100 MB line" "$line_small" "$line_big"
rm -rf "$scratch"/line-*

# Empty fields: a command menu and SFDOOR.MNU of nothing but commas.
empty_fields() {
  local dir=$1 count=$2
  make_tree "$dir"
  head -c "$count" /dev/zero | tr '\0' , >"$dir/bbs/SFMAIN.MNU"
  head -c "$count" /dev/zero | tr '\0' , >"$dir/bbs/SFDOOR.MNU"
}
empty_fields "$scratch/fields-small" 100000
empty_fields "$scratch/fields-big" 10000000
for size in small big; do
  dir="$scratch/fields-$size"
  count=$([[ $size == small ]] && echo 100000 || echo 10000000)
  run_measured "$dir" "2y 1y "
  declare "fields_$size=$rss_kb"
  [[ $status == 2 ]] || fault "empty fields ($size): status $status, not 2 (records were ignored)"
  # Five fields a record; the last comma's empty field ends the data.
  ignored=$((count / 5 - 599))
  screen_has "$dir" "Only the first 599 commands of SFMAIN.MNU are used; $ignored more records were ignored." ||
    fault "empty fields ($size): the ignored records are not reported as $ignored"
  # The totals agree with the warning: every record of the file is counted.
  screen_line "$dir" "Total Main Menu Commands:  $((count / 5))" ||
    fault "empty fields ($size): not $((count / 5)) commands"
  screen_line "$dir" "Total Doors:  $((count / 2))" || fault "empty fields ($size): not $((count / 2)) doors"
  [[ -f $dir/display/MAIN10.CLR && -f $dir/display/SFDR20.BBS ]] || fault "empty fields ($size): display files missing"
done
compare_sizes "10 million empty fields" "$fields_small" "$fields_big"
rm -rf "$scratch"/fields-*

# NUL bytes: a level with a NUL cannot name a file; a label with one is shown as it is.
dir="$scratch/nul"
make_tree "$dir"
printf '1\0,5\r\n10,5\r\n' >"$dir/bbs/DAILYLMT.DAT"
printf 'A,Re\0ad,X,10,Y\r\nB,\0\0\0,X,\0,Y\r\n' >"$dir/bbs/SFSYSOP.MNU"
run_program "$dir" "5y "
[[ $status == 2 ]] || fault "NUL bytes: status $status, not 2 (a level was refused)"
screen_has "$dir" "cannot be used in a file name; it has no menus." ||
  fault "NUL bytes: the level with a NUL was not reported"
grep -qaF $'Re\x00ad' "$dir/display/SOP10.BBS" || fault "NUL bytes: the label with a NUL is not in SOP10.BBS"
[[ $(ls "$dir/display" | grep -vx PNLWRT.LCK | wc -l) == 2 ]] || fault "NUL bytes: not just the two files of level 10"

# A clean DAILYLMT.DAT of 200,000 levels, read in several chunks: the lines past the
# 100th are counted once each, across the chunks.
dir="$scratch/many-levels"
make_tree "$dir"
seq 1 200000 | sed 's/$/,5,60\r/' >"$dir/bbs/DAILYLMT.DAT"
(($(stat -c %s "$dir/bbs/DAILYLMT.DAT") > 2 * 1024 * 1024)) || fault "many levels: the file is not past 2 MiB"
run_program "$dir" "7"
[[ $status == 2 ]] || fault "many levels: status $status, not 2"
screen_has "$dir" "Only the first 100 security levels are used; 199900 more lines were ignored." ||
  fault "many levels: the lines ignored are not told as 199900"
rm -rf "$dir"

# Binary garbage in every BBS file, through all five areas.
dir="$scratch/garbage"
make_tree "$dir"
for f in DAILYLMT.DAT SFDOOR.MNU SFMAIN.MNU SFMSG.MNU SFFILE.MNU SFSYSOP.MNU; do
  perl -e 'srand($ARGV[0]); binmode STDOUT; print map { chr(int(rand(256))) } 1 .. 300000' \
    "$(cksum <<<"$f" | cut -d' ' -f1)" >"$dir/bbs/$f"
done
run_measured "$dir" " 1y 2y 3y 4y 5y "
# Random bytes hold a Ctrl-Z early on: what follows it is dropped by the cleaning of
# DAILYLMT.DAT and SFDOOR.MNU, and that is said.
[[ $status == 2 ]] || fault "garbage: status $status, not 2"
for f in DAILYLMT.DAT SFDOOR.MNU; do
  joined_screen "$dir.screen" | grep -qaE "$f went on for [0-9]+ bytes after its end-of-file mark \(Ctrl-Z\); the cleaning dropped them\." ||
    fault "garbage: the bytes dropped after the Ctrl-Z of $f were not told"
done
[[ $(joined_screen "$dir.screen" | grep -o 'Press any key to continue' | wc -l) -ge 5 ]] ||
  fault "garbage: not all five runs finished"
echo "binary garbage: all five areas run, peak resident size $rss_kb KB"

# Every byte value in a level text: "5" and the byte. CR, the comma and Ctrl-Z end a
# level text or the data, so they are left out.
made=0
refused=0
reported=0
for range in "0 85" "86 171" "172 255"; do
  read -r first last <<<"$range"
  dir="$scratch/bytes-$first"
  make_tree "$dir"
  for ((b = first; b <= last; b++)); do
    ((b == 0x0D || b == 0x2C || b == 0x1A)) && continue
    printf "5\\x$(printf %02x $b),1\\r\\n"
  done >"$dir/bbs/DAILYLMT.DAT"
  # Control bytes, DEL and the separators cannot stand in a file name. A letter whose
  # other case came earlier in the run replaces that level's files under their name.
  expected=()
  declare -A seen=()
  for ((b = first; b <= last; b++)); do
    ((b == 0x0D || b == 0x2C || b == 0x1A)) && continue
    ((b < 0x20 || b == 0x7F || b == 0x2F || b == 0x5C)) && { refused=$((refused + 1)); continue; }
    folded=$b
    ((b >= 0x41 && b <= 0x5A)) && folded=$((b + 0x20))
    [[ -n ${seen[$folded]:-} ]] && continue
    seen[$folded]=1
    for ext in BBS CLR; do expected+=("$(printf "SOP5\\x$(printf %02x $b).$ext")"); done
  done
  unset seen
  run_program "$dir" "5y "
  # A refused level is a warning, and so is one that is not a number as written ("5x" is
  # read as 5): every range holds such levels, so Exit is reached with status 2.
  want=2
  [[ $status == "$want" ]] || fault "bytes $range: status $status, not $want"
  got=$(cd "$dir/display" && find . -type f ! -name PNLWRT.LCK -printf '%P\n' | LC_ALL=C sort)
  want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
  [[ $got == "$want" ]] || fault "bytes $range: the display files are not those of the usable levels"
  made=$((made + ${#expected[@]}))
  reported=$((reported + $(joined_screen "$dir.screen" | grep -o 'cannot be used in a file name' | wc -l)))
done
((reported == refused)) || fault "every byte: $reported refused levels reported, not $refused"
echo "every byte in a level text: $made display files made, $refused levels refused as file names"

echo "faults: $fault_count"
((fault_count == 0))
