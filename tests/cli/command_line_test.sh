#!/usr/bin/env bash
# The real programs from the command line: usage, version and usage errors; --make for
# a nightly event; --config and PNLWRT.CFG beside the program; no Exit pause without a
# keyboard; PNLWRT.CFG saved with a Unicode mark, as UTF-16, with trailing blanks, with
# paths in double quotes or a directory named in UTF-8; a BBS name in UTF-8 or with
# control bytes; the failure screens' line naming what was tried, from the root;
# pwview's options and its terminal left alone when it writes to a pipe.
# Usage: command_line_test.sh PANELWRIGHT PWVIEW VERSION
set -uo pipefail
PROGRAM=$(realpath "$1")
PWVIEW=$(realpath "$2")
VERSION=$3
source "$(dirname "$0")/../fault/common.sh"

screen_has() { joined_screen "$1.screen" | grep -qF -- "$2"; }
# check NAME COMMAND...: a fault when COMMAND fails.
check() {
  local name=$1
  shift
  "$@" || fault "$name"
}

echo "== usage, version, usage errors"
out=$(bounded "$PROGRAM" --help </dev/null 2>"$scratch/err")
check "--help: status 0" [ $? = 0 ]
check "--help: usage on standard output" \
  grep -qx 'usage: panelwright \[--config FILE\] \[--make AREAS | --check \[AREAS\]\]' <<<"$out"
check "--help: every option named" grep -q -- '--make AREAS' <<<"$out"
check "--help: nothing on standard error" [ ! -s "$scratch/err" ]
check "-h: the same text" [ "$(bounded "$PROGRAM" -h </dev/null)" = "$out" ]
check "--version" [ "$(bounded "$PROGRAM" --version </dev/null)" = "Panelwright $VERSION" ]
# bad_line PROGRAM NAME PROBLEM ARGS...: status 64, and on standard error only the
# problem under the program's name and the line that points to --help.
bad_line() {
  local program=$1 name=$2 problem=$3 status=0 base
  shift 3
  base=$(basename "$program")
  (cd "$scratch" && bounded "$program" "$@" </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
  check "$name: status 64, not $status" [ "$status" = 64 ]
  check "$name: stdout empty" [ ! -s "$scratch/out" ]
  check "$name: the problem and where the usage is, on stderr: $(head -c 300 "$scratch/err")" \
    [ "$(cat "$scratch/err")" = "$base: $problem
Try '$base --help' for more information." ]
}
bad_line "$PROGRAM" "unknown option" "unknown option --bogus" --bogus
bad_line "$PROGRAM" "--make without areas" "--make needs the areas to make" --make
bad_line "$PROGRAM" "an area that is not one" '"chat" is not an area' --make sysop,chat
bad_line "$PROGRAM" "a stray argument" "unexpected argument PNLWRT.CFG" PNLWRT.CFG
bad_line "$PWVIEW" "pwview: an unknown option" "unknown option --bogus" --bogus
bad_line "$PWVIEW" "pwview: no file" "no display file is named"
bad_line "$PWVIEW" "pwview: -o without --html" "-o goes with --html" -o page.html SOP10.BBS

echo "== --make"
make_tree "$scratch/make"
status=0
# The input stays open and sends nothing: a run that waited for a key would hang. (Every
# run without keys has a time limit, so that such a fault fails instead of hanging.)
exec {keys}< <(exec sleep 30 2>/dev/null)
quiet_input=$!
(cd "$scratch/make" && bounded "$PROGRAM" --make sysop,files <&$keys >"$scratch/make.screen" 2>&1) ||
  status=$?
exec {keys}<&-
kill "$quiet_input" 2>/dev/null
check "--make: status 0, not $status" [ "$status" = 0 ]
for name in SOP10.CLR SOP20.BBS FILE10.CLR FILE20.BBS; do
  check "--make: $name made" [ -f "$scratch/make/display/$name" ]
done
check "--make: only the areas asked for" [ ! -e "$scratch/make/display/MAIN10.CLR" ]
check "--make: the log on standard output" screen_has "$scratch/make" \
  "Now making File Menu for security level: 20"
check "--make: no menu" bash -c "! grep -q 'Your Choice' '$scratch/make.screen'"
check "--make: no closing key" bash -c "! grep -q 'Press any key' '$scratch/make.screen'"
make_tree "$scratch/make-fail"
rm "$scratch/make-fail/bbs/SFMAIN.MNU"
(cd "$scratch/make-fail" && bounded "$PROGRAM" --make main </dev/null >"$scratch/make-fail.screen" 2>&1)
check "--make: a failure screen gives 1" [ $? = 1 ]
check "--make: the failure is told" screen_has "$scratch/make-fail" \
  "Your SFMAIN.MNU file wasn't found in the path you specified."

echo "== --check"
make_tree "$scratch/check"
# check_run NAME ARGS...: --check with ARGS in the tree; its log in $scratch/check.screen.
check_run() {
  status=0
  (cd "$scratch/check" && bounded "$PROGRAM" --check "$@" </dev/null >"$scratch/check.screen" 2>&1) ||
    status=$?
}
before=$(snapshot "$scratch/check")
check_run
check "--check, nothing made yet: status 2, not $status" [ "$status" = 2 ]
check "--check: a missing file named" grep -qx 'SFDR20.BBS is missing.' "$scratch/check.screen"
check "--check: every area looked at" screen_has "$scratch/check" \
  "4 of 4 display files of the Sysop area are not up to date."
# DAILYLMT.DAT and SFDOOR.MNU hold doubled CRs, which a run would clean.
check "--check: nothing written, nothing cleaned" [ "$before" = "$(snapshot "$scratch/check")" ]
check "--check: no lock file made" [ -z "$(find "$scratch/check" -name PNLWRT.LCK)" ]
(cd "$scratch/check" && bounded "$PROGRAM" --make all </dev/null >/dev/null 2>&1)
check_run
check "--check after --make all: status 0, not $status" [ "$status" = 0 ]
check "--check: up to date told" screen_has "$scratch/check" \
  "All 4 display files of the Doors area are up to date."
# Level 20 alone sees the command whose text changes.
sed -i 's/Chat with the sysop/Page the sysop/' "$scratch/check/bbs/SFMAIN.MNU"
check_run main,sysop
check "--check after a menu change: status 2, not $status" [ "$status" = 2 ]
check "--check: the changed files named, and only they" \
  [ "$(grep 'is not what' "$scratch/check.screen")" = "MAIN20.CLR is not what SFMAIN.MNU now gives.
MAIN20.BBS is not what SFMAIN.MNU now gives." ]
check_run sysop
check "--check of an area that did not change: status 0, not $status" [ "$status" = 0 ]
# A level that names no file has menus that no run can make: told as a run tells it.
cp "$scratch/check/bbs/DAILYLMT.DAT" "$scratch/levels"
printf '10,5,60\r\nA/B,5,60\r\n20,5,60\r\n' >"$scratch/check/bbs/DAILYLMT.DAT"
check_run sysop
check "--check with a level that names no file: status 2, not $status" [ "$status" = 2 ]
check "--check with a level that names no file: the level told" screen_has "$scratch/check" \
  'Security level "A/B" cannot be used in a file name; it has no menus.'
cp "$scratch/levels" "$scratch/check/bbs/DAILYLMT.DAT"
rm "$scratch/check/bbs/SFFILE.MNU"
check_run files
check "--check without the menu file: status 1, not $status" [ "$status" = 1 ]

echo "== make, check and pwview read the BBS alike"
# agree NAME CFG-WRITER STATUS: --make all, then --check and pwview --html over the same
# tree; all three end with STATUS and the page flags no display file.
agree() {
  local name=$1 writer=$2 want=$3 dir="$scratch/agree-$1" made=0 checked=0 viewed=0
  make_tree "$dir"
  "$writer" >"$dir/PNLWRT.CFG"
  (cd "$dir" && bounded "$PROGRAM" --make all </dev/null >"$dir.make" 2>&1) || made=$?
  (cd "$dir" && bounded "$PROGRAM" --check </dev/null >"$dir.check" 2>&1) || checked=$?
  (cd "$dir" && bounded "$PWVIEW" --html -o "$dir.html" 2>"$dir.err") || viewed=$?
  check "$name: --make status $made, not $want" [ "$made" = "$want" ]
  check "$name: --check status $checked, not $want" [ "$checked" = "$want" ]
  check "$name: pwview status $viewed, not $want" [ "$viewed" = "$want" ]
  check "$name: --check names no display file" \
    bash -c "! grep -E 'is missing|is not what|is out of date' '$dir.check'"
  check "$name: the page flags no display file" \
    bash -c "! grep -E 'is missing|is not what|is out of date' '$dir.html'"
}
utf8_name() { printf 'bbs\r\ndisplay\r\nCaf\xc3\xa9 Harbour Lights BBS\r\n'; }
utf16_cfg() { printf '\xff\xfe'; printf 'bbs\r\ndisplay\r\nCaf\xc3\xa9 Harbour BBS\r\n' | iconv -f UTF-8 -t UTF-16LE; }
tab_name() { printf 'bbs\r\ndisplay\r\nTab\tBBS\r\n'; }
agree "a name in UTF-8" utf8_name 0
check "a name in UTF-8: the page's heading in its own letters" \
  grep -q "Café Harbour Lights BBS menus" "$scratch/agree-a name in UTF-8.html"
agree "PNLWRT.CFG in UTF-16" utf16_cfg 0
# A tab would reach the caller's terminal: every program warns of it alike.
agree "a tab in the name" tab_name 2

echo "== menu records read as the BBS reads them"
# A Main menu as a sysop might write it (a typo in a level, an empty one, one that is no
# number, two the number rules read whole, a text with ESC and BEL), and the same menu
# with each level as the BBS reads it: the display files are the same bytes, and only
# the first tells what the BBS will do.
make_tree "$scratch/records"
make_tree "$scratch/records-as-read"
printf 'A,Read the news,X,2S5,Y\r\nB,Chat with the sysop,X,,Y\r\nC,Leave a comment,X,(D)elta,Y\r\nD,Bulletins,X,10.0,Y\r\nE,\033[5mFlash\a,X,1E1 ,Y\r\n' \
  >"$scratch/records/bbs/SFMAIN.MNU"
printf 'A,Read the news,X,2,Y\r\nB,Chat with the sysop,X,0,Y\r\nC,Leave a comment,X,0,Y\r\nD,Bulletins,X,10,Y\r\nE,\033[5mFlash\a,X,10,Y\r\n' \
  >"$scratch/records-as-read/bbs/SFMAIN.MNU"
for tree in records records-as-read; do
  status=0
  (cd "$scratch/$tree" && bounded "$PROGRAM" --make main </dev/null >"$scratch/$tree.screen" 2>&1) ||
    status=$?
  check "$tree: --make status 2 (the control bytes at least), not $status" [ "$status" = 2 ]
done
for name in MAIN10.CLR MAIN10.BBS MAIN20.CLR MAIN20.BBS; do
  check "records: $name the same bytes as from the levels the BBS reads" \
    cmp -s "$scratch/records/display/$name" "$scratch/records-as-read/display/$name"
done
check "records: the ESC byte kept in the plain file" grep -q $'\033\\[5mFlash' "$scratch/records/display/MAIN10.BBS"
for told in 'SFMAIN.MNU line 1: the level of "Read the news" is "2S5", read as 2: every caller of level 2 and above sees it.' \
  'SFMAIN.MNU line 2: the level of "Chat with the sysop" is "", read as 0: every caller sees it.' \
  'SFMAIN.MNU line 3: the level of "Leave a comment" is "(D)elta", read as 0: every caller sees it.' \
  'SFMAIN.MNU line 5: the text "^[[5mFlash^G" holds control bytes, which go to the caller'"'"'s terminal as they are: they act there and move the frame'"'"'s right edge.'; do
  check "records: --make tells: $told" screen_has "$scratch/records" "$told"
done
check "records: levels the number rules read whole are not told" \
  bash -c "! grep -E 'line 4:|\"1E1' '$scratch/records.screen'"
check "records-as-read: only the control bytes told" \
  [ "$(grep -c 'SFMAIN.MNU line' "$scratch/records-as-read.screen")" = 1 ]
status=0
(cd "$scratch/records" && bounded "$PROGRAM" --check main </dev/null >"$scratch/records.check" 2>&1) ||
  status=$?
check "records: --check after --make: status 2, not $status" [ "$status" = 2 ]
check "records: --check tells the typo" \
  grep -q 'SFMAIN.MNU line 1: the level of "Read the news" is "2S5"' "$scratch/records.check"
check "records: --check finds every file up to date" \
  grep -q 'All 4 display files of the Main area are up to date.' "$scratch/records.check"
status=0
(cd "$scratch/records" && bounded "$PWVIEW" --html -o "$scratch/records.html" >/dev/null 2>&1) ||
  status=$?
check "records: pwview --html status 2, not $status" [ "$status" = 2 ]
check "records: the page flags the typo" \
  grep -q 'SFMAIN.MNU line 1: the level of &quot;Read the news&quot; is &quot;2S5&quot;' "$scratch/records.html"

# Records past what a menu holds: --check warns, and so does the page.
make_tree "$scratch/ignored"
for ((i = 1; i <= 601; i++)); do printf 'X,Command %d,Y,10,Z\r\n' "$i"; done >"$scratch/ignored/bbs/SFSYSOP.MNU"
(cd "$scratch/ignored" && bounded "$PROGRAM" --make all </dev/null >/dev/null 2>&1)
status=0
(cd "$scratch/ignored" && bounded "$PROGRAM" --check sysop </dev/null >/dev/null 2>&1) || status=$?
check "ignored records: --check status 2, not $status" [ "$status" = 2 ]
status=0
(cd "$scratch/ignored" && bounded "$PWVIEW" --html >/dev/null 2>&1) || status=$?
check "ignored records: pwview --html ends as --check: 2, not $status" [ "$status" = 2 ]
check "ignored records: flagged on the page" \
  grep -q '<li>Only the first 599 commands of SFSYSOP.MNU are used; 2 more records were ignored.</li>' \
  "$scratch/ignored/menus.html"

echo "== a display file no level makes is a note"
# Everything up to date but two files of a level DAILYLMT.DAT no longer lists: --check and
# pwview --html tell them and end with 0.
make_tree "$scratch/orphans"
(cd "$scratch/orphans" && bounded "$PROGRAM" --make all </dev/null >/dev/null 2>&1)
cp "$scratch/orphans/display/MAIN10.CLR" "$scratch/orphans/display/MAIN50.CLR"
cp "$scratch/orphans/display/SOP10.BBS" "$scratch/orphans/display/SOP50.BBS"
status=0
(cd "$scratch/orphans" && bounded "$PROGRAM" --check </dev/null >"$scratch/orphans.check" 2>&1) ||
  status=$?
check "--check with files no level makes: status 0, not $status" [ "$status" = 0 ]
check "--check: the file no level makes told" \
  grep -qx 'MAIN50.CLR is made by no security level of DAILYLMT.DAT.' "$scratch/orphans.check"
status=0
(cd "$scratch/orphans" && bounded "$PWVIEW" --html >"$scratch/orphans.out" 2>"$scratch/orphans.err") ||
  status=$?
check "pwview --html with files no level makes: status 0, not $status" [ "$status" = 0 ]
check "pwview --html: the page it wrote named" \
  [ "$(cat "$scratch/orphans.out")" = "pwview: ./menus.html: written" ]
check "pwview --html: nothing on standard error" [ ! -s "$scratch/orphans.err" ]
check "pwview --html: the file no level makes on the page, as a note" \
  grep -q '<li>SOP50.BBS is made by no security level of DAILYLMT.DAT.</li>' \
  "$scratch/orphans/menus.html"

echo "== pwview DIR looks in DIR alone"
# A pwview beside a good BBS's PNLWRT.CFG, given a directory that holds none.
make_tree "$scratch/viewbeside"
cp "$PWVIEW" "$scratch/viewbeside/pwview"
(cd "$scratch/viewbeside" && bounded "$PROGRAM" --make main </dev/null >/dev/null 2>&1)
mkdir "$scratch/nocfg"
for args in "--html $scratch/mistyped" "--html $scratch/nocfg" "--caller 20 $scratch/mistyped" \
  "--caller 20 --area main $scratch/nocfg"; do
  status=0
  dir=${args##* }
  (cd "$scratch/viewbeside" && bounded "$scratch/viewbeside/pwview" $args \
    >"$scratch/view-dir.out" 2>"$scratch/view-dir.err") || status=$?
  check "pwview $args: status 1, not $status" [ "$status" = 1 ]
  check "pwview $args: DIR's PNLWRT.CFG not found: $(cat "$scratch/view-dir.err")" \
    [ "$(cat "$scratch/view-dir.err")" = "pwview: $dir/PNLWRT.CFG: not found" ]
  check "pwview $args: nothing on standard output" [ ! -s "$scratch/view-dir.out" ]
done
check "pwview DIR: no page written" [ ! -e "$scratch/nocfg/menus.html" ]
# Without DIR it still finds the one beside it.
status=0
(cd "$scratch/nocfg" && bounded "$scratch/viewbeside/pwview" --caller 20 >/dev/null 2>&1) ||
  status=$?
check "pwview --caller without DIR: PNLWRT.CFG beside it, status 0, not $status" [ "$status" = 0 ]

echo "== where PNLWRT.CFG is found"
# --config: relative paths from the file's own directory, whatever the current one.
make_tree "$scratch/cfg"
mkdir "$scratch/cfg/etc" "$scratch/elsewhere"
printf '../bbs\r\n../display\r\nConfig Test BBS\r\n' >"$scratch/cfg/etc/PNLWRT.CFG"
rm "$scratch/cfg/PNLWRT.CFG"
(cd "$scratch/elsewhere" && bounded "$PROGRAM" --config ../cfg/etc/PNLWRT.CFG --make doors </dev/null \
  >"$scratch/cfg.screen" 2>&1)
check "--config: status 0" [ $? = 0 ]
check "--config: paths from the file's directory" [ -f "$scratch/cfg/display/SFDR10.CLR" ]
check "--config: the name read" grep -q 'Config Test BBS' "$scratch/cfg/display/SFDR10.BBS"
check "--config: nothing in the current directory" [ -z "$(ls -A "$scratch/elsewhere")" ]
# --config naming a PNLWRT.CFG in the root directory: its relative paths are from the
# root, whatever the current directory. As root, in a mount namespace of its own whose
# root is a scratch tree with the system's /usr (and /proc, for the program's own
# descriptors) bound in; elsewhere it is skipped.
if [[ $(id -u) == 0 ]] && command -v unshare >/dev/null; then
  root="$scratch/root"
  make_tree "$root"
  printf 'bbs\r\ndisplay\r\nRoot Config BBS\r\n' >"$root/PNLWRT.CFG"
  mkdir "$root/usr" "$root/proc" "$root/elsewhere"
  for link in bin lib lib64 sbin; do [[ -L /$link ]] && cp -P "/$link" "$root/$link"; done
  cp "$PROGRAM" "$root/panelwright"
  status=0
  bounded unshare --mount --propagation private sh -c \
    'mount --rbind /usr "$1/usr" && mount --rbind /proc "$1/proc" &&
     exec unshare --root="$1" --wd=/elsewhere /panelwright --config /PNLWRT.CFG --make sysop' \
    sh "$root" </dev/null >"$scratch/root.screen" 2>&1 || status=$?
  check "--config /PNLWRT.CFG: status 0, not $status: $(head -c 300 "$scratch/root.screen")" [ "$status" = 0 ]
  check "--config /PNLWRT.CFG: paths from the root" [ -f "$root/display/SOP10.CLR" ]
  check "--config /PNLWRT.CFG: nothing in the current directory" [ -z "$(ls -A "$root/elsewhere")" ]
else
  echo "skip --config /PNLWRT.CFG: needs root and unshare"
fi
# Beside the program: a copy of it in its own directory with a PNLWRT.CFG there.
make_tree "$scratch/beside"
cp "$PROGRAM" "$scratch/beside/panelwright"
mkdir "$scratch/cwd"
(cd "$scratch/cwd" && bounded "$scratch/beside/panelwright" --make main </dev/null \
  >"$scratch/beside.screen" 2>&1)
check "beside the program: status 0" [ $? = 0 ]
check "beside the program: its relative paths from there" [ -f "$scratch/beside/display/MAIN20.BBS" ]
# The current directory's own PNLWRT.CFG comes first.
make_tree "$scratch/cwd"
(cd "$scratch/cwd" && bounded "$scratch/beside/panelwright" --make message </dev/null >/dev/null 2>&1)
check "the current directory first" [ -f "$scratch/cwd/display/MSG10.BBS" ]
check "... and not beside the program" [ ! -e "$scratch/beside/display/MSG10.BBS" ]
# One there that cannot be read (a directory of that name) is not passed over for the
# one beside the program, which is another BBS's.
mkdir -p "$scratch/cfg-dir/PNLWRT.CFG"
status=0
(cd "$scratch/cfg-dir" && bounded "$scratch/beside/panelwright" --make sysop </dev/null \
  >"$scratch/cfg-dir.screen" 2>&1) || status=$?
check "an unreadable PNLWRT.CFG here: status 1, not $status" [ "$status" = 1 ]
check "an unreadable PNLWRT.CFG here: not passed over" [ ! -e "$scratch/beside/display/SOP10.BBS" ]
check "an unreadable PNLWRT.CFG here: its reason told" \
  grep -qxF "$(cd "$scratch/cfg-dir" && pwd -P)/PNLWRT.CFG: Is a directory" "$scratch/cfg-dir.screen"
# Neither: the screen names both places tried.
rm "$scratch/beside/PNLWRT.CFG"
mkdir "$scratch/none"
(cd "$scratch/none" && printf 7 | "$scratch/beside/panelwright" >"$scratch/none.screen" 2>&1)
check "no PNLWRT.CFG: status 1" [ $? = 1 ]
check "no PNLWRT.CFG: the current directory tried, named from the root" \
  grep -qxF "$(cd "$scratch/none" && pwd -P)/PNLWRT.CFG: No such file or directory" "$scratch/none.screen"
check "no PNLWRT.CFG: the program's directory tried" \
  grep -qxF "$scratch/beside/PNLWRT.CFG: No such file or directory" "$scratch/none.screen"

echo "== no Exit pause without a keyboard"
make_tree "$scratch/exit"
# The pause is a wait of two seconds for a key; from a pipe no call may wait that long.
# (The leak checker of a sanitized build cannot run under strace: it is left out there.)
(cd "$scratch/exit" && printf 7 | ASAN_OPTIONS=detect_leaks=0 strace -f -o "$scratch/exit.trace" \
  -e trace=poll,ppoll,select,pselect6,nanosleep,clock_nanosleep "$PROGRAM" >/dev/null 2>&1)
check "Exit from a pipe: status 0" [ $? = 0 ]
long_waits=$(grep -E 'poll\(.*, [0-9]{4,}\)|tv_sec=[1-9]' "$scratch/exit.trace")
check "Exit from a pipe: no pause ($long_waits)" [ -z "$long_waits" ]

echo "== PNLWRT.CFG as editors save it"
make_tree "$scratch/plain"
run_program "$scratch/plain" "5y 7"
# cfg_case NAME FILE-MAKER: the Sysop run with PNLWRT.CFG made by FILE-MAKER must give
# the files of the plain one.
cfg_case() {
  local name=$1 maker=$2 dir="$scratch/cfg-$1"
  make_tree "$dir"
  "$maker" >"$dir/PNLWRT.CFG"
  run_program "$dir" "5y 7"
  check "$name: status 0, not $status" [ "$status" = 0 ]
  check "$name: the same display files" diff -r "$scratch/plain/display" "$dir/display"
}
utf8_mark() { printf '\xef\xbb\xbfbbs\r\ndisplay\r\nFault Test BBS\r\n'; }
utf16le() { printf 'bbs\r\ndisplay\r\nFault Test BBS\r\n' | iconv -f ASCII -t UTF-16LE |
  { printf '\xff\xfe'; cat; }; }
utf16be() { printf 'bbs\r\ndisplay\r\nFault Test BBS\r\n' | iconv -f ASCII -t UTF-16BE |
  { printf '\xfe\xff'; cat; }; }
trailing_blanks() { printf 'bbs \t \r\ndisplay  \r\nFault Test BBS\r\n'; }
cfg_case "UTF-8 mark" utf8_mark
cfg_case "UTF-16 little-endian" utf16le
cfg_case "UTF-16 big-endian" utf16be
cfg_case "trailing blanks" trailing_blanks
quoted_paths() { printf '"bbs"\r\n"display" \r\nFault Test BBS\r\n'; }
cfg_case "paths in double quotes" quoted_paths
# On Linux a path is its bytes, UTF-8 or not: a directory named in UTF-8 without a mark.
make_tree "$scratch/cfg-utf8-dir"
mv "$scratch/cfg-utf8-dir/bbs" "$scratch/cfg-utf8-dir/b"$'\xc3\x9c'"cher"
printf 'b\xc3\x9ccher\r\ndisplay\r\nFault Test BBS\r\n' >"$scratch/cfg-utf8-dir/PNLWRT.CFG"
run_program "$scratch/cfg-utf8-dir" "5y 7"
check "a UTF-8 directory name: status 0, not $status" [ "$status" = 0 ]
check "a UTF-8 directory name: the same display files" \
  diff -r "$scratch/plain/display" "$scratch/cfg-utf8-dir/display"

echo "== the BBS name"
# name_case NAME CFG-NAME-BYTES FILE-BYTES STATUS: the name as PNLWRT.CFG holds it, and
# the bytes SOP10.BBS must hold for it.
name_case() {
  local name=$1 dir="$scratch/name-$1"
  make_tree "$dir"
  printf "bbs\r\ndisplay\r\n$2\r\n" >"$dir/PNLWRT.CFG"
  run_program "$dir" "5y 7"
  check "$name: status $4, not $status" [ "$status" = "$4" ]
  check "$name: the bytes in SOP10.BBS" grep -qaF "$(printf "$3")" "$dir/display/SOP10.BBS"
}
name_case "UTF-8" 'Caf\xc3\xa9 R\xc3\xa9sum\xc3\xa9 BBS' 'Caf\x82 R\x82sum\x82 BBS Sysop Menu' 0
name_case "code page 437" 'Caf\x82 BBS' 'Caf\x82 BBS Sysop Menu' 0
name_case "a character code page 437 lacks" 'Euro \xe2\x82\xac BBS' 'Euro ? BBS Sysop Menu' 2
name_case "control bytes" 'Bell\x07 \x1b[2JBBS' 'Bell   [2JBBS Sysop Menu' 2
check "control bytes: the warning" screen_has "$scratch/name-control bytes" \
  "The BBS name has 2 characters that would control the caller's terminal"
check "control bytes: no ESC in the plain file" \
  bash -c "! grep -qaF $'\x1b' '$scratch/name-control bytes/display/SOP10.BBS'"
check "a character code page 437 lacks: the warning" \
  screen_has "$scratch/name-a character code page 437 lacks" \
  'The BBS name has 1 character that code page 437 lacks; the menus show "?" for each.'
# Fifty characters, a hundred bytes in UTF-8: cut after the conversion.
name_case "50 characters in UTF-8" "$(printf '\\xc3\\xa9%.0s' {1..51})" \
  "$(printf '\\x82%.0s' {1..50}) Sysop Menu" 0

echo "== failure screens name what failed"
make_tree "$scratch/f2"
printf 'no-caf\xc3\xa9 \r\ndisplay\r\nX\r\n' >"$scratch/f2/PNLWRT.CFG"
run_program "$scratch/f2" "7"
check "F2: status 1" [ "$status" = 1 ]
check "F2: the screen's text kept" screen_has "$scratch/f2" \
  "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid."
check "F2: the full path in its own characters, and the reason" \
  grep -qxF "$(cd "$scratch/f2" && pwd -P)/no-café: No such file or directory" "$scratch/f2.screen"
make_tree "$scratch/f4"
printf 'bbs\r\nbbs/DAILYLMT.DAT\r\nX\r\n' >"$scratch/f4/PNLWRT.CFG"
run_program "$scratch/f4" "7"
check "F4: a file where a directory should be" \
  grep -qxF "$(cd "$scratch/f4" && pwd -P)/bbs/DAILYLMT.DAT: it is not a directory" "$scratch/f4.screen"
make_tree "$scratch/f-long"
long=$(printf 'd%.0s' {1..120})
printf 'bbs\r\n%s\r\nX\r\n' "$long" >"$scratch/f-long/PNLWRT.CFG"
run_program "$scratch/f-long" "7"
line=$(grep 'No such file or directory' "$scratch/f-long.screen")
check "a long path is cut to fit: '$line'" [ "${#line}" -le 79 ]
check "a long path keeps its end" grep -q 'ddd: No such file or directory$' <<<"$line"

echo "== pwview"
out=$(bounded "$PWVIEW" --help </dev/null)
check "pwview --help: status 0" [ $? = 0 ]
check "pwview --help: the usage" grep -qx 'usage: pwview \[--ansi\] \[--ice\] FILE' <<<"$out"
check "pwview --version" [ "$(bounded "$PWVIEW" --version </dev/null)" = "pwview (Panelwright) $VERSION" ]
# At a terminal, writing to a pipe: the terminal's settings are not touched (a pager
# reading the pipe sets them itself).
script -qec "ASAN_OPTIONS=detect_leaks=0 strace -o '$scratch/view.trace' -e trace=ioctl '$PWVIEW' \
  '$scratch/plain/display/SOP10.BBS' | cat >/dev/null" /dev/null >/dev/null 2>&1
check "pwview to a pipe: ran" grep -q 'exited with 0' "$scratch/view.trace"
check "pwview to a pipe: no raw mode" bash -c "! grep -E 'TCSETS|TCSETSW|TCSETSF' '$scratch/view.trace'"

if ((fault_count > 0)); then
  echo "$fault_count faults"
  exit 1
fi
echo "all checks passed"
