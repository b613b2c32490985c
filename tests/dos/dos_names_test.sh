#!/usr/bin/env bash
# What a BBS under DOS sees: the demo BBS's display files for all five areas, made by
# the program, then opened in DOSBox (headless) under the DOS names the BBS asks for,
# <PREFIX><LEVEL>.CLR and .BBS in upper case. Each must be found under that name, hold
# the bytes the program wrote, and no display file may show under a mangled name.
# Usage: dos_names_test.sh PROGRAM SOURCE_DIR
set -uo pipefail
PROGRAM=$1
source_dir=$2
source "$(dirname "$0")/../fault/common.sh"

dosbox=$(command -v dosbox) || {
  echo "skipped: dosbox is not installed"
  exit 77
}

tree="$scratch/demo"
mkdir -p "$tree"
cp -R "$source_dir/examples/demo-bbs/." "$tree"
rm -f "$tree/display/.gitkeep"
# Every area in turn, then Exit.
run_program "$tree" "1y 2y 3y 4y 5y 7"
((status == 0)) || fault "the program ended with status $status"

# The names the BBS asks for, from a table of its own: the area prefixes and the levels
# of DAILYLMT.DAT (the text before the first comma).
prefixes=(SFDR MAIN MSG FILE SOP)
mapfile -t levels < <(tr -d '\r' <"$tree/bbs/DAILYLMT.DAT" | cut -d, -f1 | grep -v '^$')
names=()
for prefix in "${prefixes[@]}"; do
  for level in "${levels[@]}"; do
    for ext in CLR BBS; do names+=("${prefix}${level^^}.$ext"); done
  done
done
# The sysop's art the demo brings: the BBS opens it by the same names.
for art in "$tree"/display/*.ANS; do
  [[ -e $art ]] && names+=("$(basename "$art")")
done

out="$scratch/dos-out"
mkdir -p "$out" "$scratch/home"
conf="$scratch/dosbox.conf"
{
  printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
  printf '[autoexec]\nmount c "%s"\nmount d "%s"\nc:\n' "$tree/display" "$out"
  for name in "${names[@]}"; do printf 'copy /b %s d:\\%s\n' "$name" "$name"; done
  printf 'dir /b > d:\\LIST.TXT\nexit\n'
} >"$conf"
if ! HOME="$scratch/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 120 "$dosbox" -conf "$conf" -noconsole >"$scratch/dosbox.log" 2>&1; then
  fault "DOSBox did not run through: $(tail -3 "$scratch/dosbox.log")"
fi

for name in "${names[@]}"; do
  host=$(cd "$tree/display" && ls | grep -ixF "$name" | head -1)
  if [[ -z $host ]]; then
    fault "$name was not written"
  elif [[ ! -f $out/$name ]]; then
    fault "DOS did not find $name"
  elif ! cmp -s "$tree/display/$host" "$out/$name"; then
    fault "DOS read other bytes from $name than the program wrote"
  fi
done
# DOS lists the directory as it sees it: every display file under its own name.
listed=$(tr -d '\r' <"$out/LIST.TXT" 2>/dev/null | grep -vx 'PNLWRT.LCK' | sort)
wanted=$(printf '%s\n' "${names[@]}" | sort)
if [[ $listed != "$wanted" ]]; then
  fault "DOS lists other names than the BBS asks for:"
  diff <(echo "$wanted") <(echo "$listed") | sed 's/^/  /'
fi

echo "DOS found ${#names[@]} display and art files under the names the BBS asks for"
((fault_count == 0))
