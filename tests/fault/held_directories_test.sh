#!/usr/bin/env bash
# The BBS and display directories held from start-up, and the BBS files the program
# only reads:
# - the display directory, then the BBS directory, renamed away and replaced by a link
#   to another directory just as the run begins writing there: the run finishes into
#   the directory it opened, and nothing in the other one changes;
# - DAILYLMT.DAT and SFDOOR.MNU as links to files elsewhere that need cleaning, and a
#   read-only DAILYLMT.DAT: read as cleaned, never written (bytes and mode kept), a note
#   and no warning, the menus as from cleaned files;
# - a PNLWRT.LCK that is a link, or one planted just before its open: made again as a
#   file, what it led to untouched;
# - SIGTERM right after the exchange of names that cleans DAILYLMT.DAT, with an
#   editor's save that the exchange put under DAILYLMT.NEW: the save survives; with
#   no such save, the file read that the exchange put there is removed;
# - SIGINT while pwview writes its page: no temporary file is left.
# Usage: held_directories_test.sh PROGRAM PWVIEW SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
PWVIEW=$(realpath "$2")
SHIM=$(realpath "$3")
source "$(dirname "$0")/common.sh"
shim_under_sanitizer "${4:-OFF}"

cleaned_levels=$'10,5,60\r\n20,5,60\r\n'
cleaned_doors=$'Trade Wars,S=10\r\nLegend of the Red Dragon,S=20\r\n'

# A reference: every area run over a tree of plain files, which are cleaned.
ref="$scratch/ref"
make_tree "$ref"
run_program "$ref" "1y 2y 5y 7"
[[ $status == 0 ]] || fault "the reference run ended with status $status"
cmp -s "$ref/bbs/DAILYLMT.DAT" <(printf '%s' "$cleaned_levels") ||
  fault "the reference run did not clean DAILYLMT.DAT"

# same_display DIR FILES...: each display file in DIR is the reference run's.
same_display() {
  local dir=$1 file
  shift
  for file in "$@"; do
    cmp -s "$dir/$file" "$ref/display/$file" || fault "$dir/$file is not as a plain run makes it"
  done
}

# listing DIR: every name under DIR with its bytes' checksum, for "nothing changed".
listing() { (cd "$1" && find . -print0 | sort -z | xargs -0 -I{} sh -c 'printf "%s " "{}"; [ -f "{}" ] && cksum <"{}" || echo') ; }

# shim ENV...: the environment of a run with the shim.
shim() { env_args=(LD_PRELOAD="$SHIM" "$@"); }

# The display directory swapped at the run's first write into it.
dir="$scratch/display-swap"
make_tree "$dir"
mkdir "$dir/other"
printf 'theirs\r\n' >"$dir/other/MAIN10.CLR"
printf 'keep me\n' >"$dir/other/important.pwtmp"
before=$(listing "$dir/other")
shim PW_FAIL_PATH=display PW_FAIL_CALL=write PW_FAIL_NTH=1 PW_FAIL_ERRNO=TOUCH \
  PW_FAIL_RUN="mv display moved && ln -s other display"
run_program "$dir" "2y 7"
env_args=()
[[ -L $dir/display && -d $dir/moved ]] || fault "display-swap: the directory was not swapped"
[[ $status == 0 ]] || fault "display-swap: exit status $status"
[[ $(listing "$dir/other") == "$before" ]] || fault "display-swap: the other directory changed"
same_display "$dir/moved" MAIN10.CLR MAIN10.BBS MAIN20.CLR MAIN20.BBS

# The BBS directory swapped as DAILYLMT.DAT's cleaned copy is first written; the Doors run
# after it cleans and reads SFDOOR.MNU in the directory opened.
dir="$scratch/bbs-swap"
make_tree "$dir"
mkdir "$dir/otherbbs"
printf '30,5,60\r\r\n' >"$dir/otherbbs/DAILYLMT.DAT"
printf 'Other Door,S=30\r\r\n' >"$dir/otherbbs/SFDOOR.MNU"
before=$(listing "$dir/otherbbs")
# The filter is the directory's path, which its unnamed files are known by.
shim PW_FAIL_PATH=bbs PW_FAIL_CALL=write PW_FAIL_NTH=1 PW_FAIL_ERRNO=TOUCH \
  PW_FAIL_RUN="mv bbs moved && ln -s otherbbs bbs"
run_program "$dir" "1y 7"
env_args=()
[[ -L $dir/bbs && -d $dir/moved ]] || fault "bbs-swap: the directory was not swapped"
[[ $status == 0 ]] || fault "bbs-swap: exit status $status"
[[ $(listing "$dir/otherbbs") == "$before" ]] || fault "bbs-swap: the other directory changed"
cmp -s "$dir/moved/DAILYLMT.DAT" <(printf '%s' "$cleaned_levels") ||
  fault "bbs-swap: DAILYLMT.DAT in the directory opened is not cleaned"
cmp -s "$dir/moved/SFDOOR.MNU" <(printf '%s' "$cleaned_doors") ||
  fault "bbs-swap: SFDOOR.MNU in the directory opened is not cleaned"
same_display "$dir/display" SFDR10.CLR SFDR10.BBS SFDR20.CLR SFDR20.BBS

# Both BBS files links to files elsewhere that need cleaning.
dir="$scratch/links-out"
make_tree "$dir"
mkdir "$dir/shared"
mv "$dir/bbs/DAILYLMT.DAT" "$dir/bbs/SFDOOR.MNU" "$dir/shared/"
cp -a "$dir/shared" "$dir/shared.before"
ln -s ../shared/DAILYLMT.DAT "$dir/bbs/DAILYLMT.DAT"
ln -s ../shared/SFDOOR.MNU "$dir/bbs/SFDOOR.MNU"
run_program "$dir" "1y 7"
[[ $status == 0 ]] || fault "links-out: exit status $status (a note is no warning)"
diff -r "$dir/shared" "$dir/shared.before" >/dev/null || fault "links-out: a file elsewhere was written"
[[ -L $dir/bbs/DAILYLMT.DAT && -L $dir/bbs/SFDOOR.MNU ]] || fault "links-out: a link was replaced"
for note in "DAILYLMT.DAT is a link to bbs/../shared/DAILYLMT.DAT; it was read as cleaned and left as it is." \
  "SFDOOR.MNU is a link to bbs/../shared/SFDOOR.MNU; it was read as cleaned and left as it is."; do
  joined_screen "$dir.screen" | grep -qF "$note" || fault "links-out: the screen lacks \"$note\""
done
[[ -z $(find "$dir" -name '*.NEW') ]] || fault "links-out: a temporary file was left"
same_display "$dir/display" SFDR10.CLR SFDR10.BBS SFDR20.CLR SFDR20.BBS

# A read-only DAILYLMT.DAT that needs cleaning.
dir="$scratch/read-only"
make_tree "$dir"
cp "$dir/bbs/DAILYLMT.DAT" "$dir/DAILYLMT.before"
chmod 444 "$dir/bbs/DAILYLMT.DAT"
run_program "$dir" "2y 7"
[[ $status == 0 ]] || fault "read-only: exit status $status (a note is no warning)"
cmp -s "$dir/bbs/DAILYLMT.DAT" "$dir/DAILYLMT.before" || fault "read-only: DAILYLMT.DAT was written"
[[ $(stat -c %a "$dir/bbs/DAILYLMT.DAT") == 444 ]] || fault "read-only: DAILYLMT.DAT lost its mode"
joined_screen "$dir.screen" |
  grep -qF "DAILYLMT.DAT is read-only; it was read as cleaned and left as it is." ||
  fault "read-only: the screen lacks the note"
[[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "read-only: DAILYLMT.NEW was left"
same_display "$dir/display" MAIN10.CLR MAIN10.BBS MAIN20.CLR MAIN20.BBS

# A DAILYLMT.DAT with a second name (a hard link) that needs cleaning: both names keep
# their bytes, as one file.
dir="$scratch/hard-link"
make_tree "$dir"
cp "$dir/bbs/DAILYLMT.DAT" "$dir/DAILYLMT.before"
ln "$dir/bbs/DAILYLMT.DAT" "$dir/DAILYLMT.SAV"
run_program "$dir" "2y 7"
[[ $status == 0 ]] || fault "hard-link: exit status $status (a note is no warning)"
cmp -s "$dir/bbs/DAILYLMT.DAT" "$dir/DAILYLMT.before" || fault "hard-link: DAILYLMT.DAT was written"
[[ $dir/bbs/DAILYLMT.DAT -ef $dir/DAILYLMT.SAV ]] || fault "hard-link: its two names were parted"
joined_screen "$dir.screen" |
  grep -qF "DAILYLMT.DAT has 2 names (hard links); it was read as cleaned and left as it is." ||
  fault "hard-link: the screen lacks the note"
same_display "$dir/display" MAIN10.CLR MAIN10.BBS MAIN20.CLR MAIN20.BBS

# The display directory is the BBS directory, under another name (a link): one lock for
# both, so a Doors run that cleans SFDOOR.MNU under it does not wait for itself.
dir="$scratch/one-directory"
make_tree "$dir"
ln -s bbs "$dir/display2"
printf 'bbs\r\ndisplay2\r\nFault Test BBS\r\n' >"$dir/PNLWRT.CFG"
started=$SECONDS
run_program "$dir" "1y 7"
[[ $status == 0 ]] || fault "one-directory: exit status $status, not 0"
((SECONDS - started < 20)) || fault "one-directory: the run took $((SECONDS - started)) s"
cmp -s "$dir/bbs/SFDOOR.MNU" <(printf '%s' "$cleaned_doors") ||
  fault "one-directory: SFDOOR.MNU is not cleaned"
[[ -f $dir/bbs/SFDR10.CLR && -f $dir/bbs/SFDR20.BBS ]] || fault "one-directory: the Doors menus were not made"
joined_screen "$dir.screen" | grep -qF "Another Panelwright" && fault "one-directory: the run waited for itself"

# Lock files that are links, in both directories: each made again as a file.
dir="$scratch/lock-links"
make_tree "$dir"
printf "someone's file\n" >"$dir/outside"
ln -s ../outside "$dir/bbs/PNLWRT.LCK"
ln -s ../outside "$dir/display/PNLWRT.LCK"
run_program "$dir" "5y 7"
[[ $status == 0 ]] || fault "lock-links: exit status $status"
[[ $(cat "$dir/outside") == "someone's file" ]] || fault "lock-links: what a link led to was written"
for lock in bbs/PNLWRT.LCK display/PNLWRT.LCK; do
  [[ -f $dir/$lock && ! -L $dir/$lock ]] || fault "lock-links: $lock is not a file of its own"
done
grep -q "Could not make" "$dir.screen" && fault "lock-links: a lock file was not made"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '%s' "$cleaned_levels") || fault "lock-links: no cleaning"

# A link planted between the look at PNLWRT.LCK and its open (the shim runs the command
# at the open): the open must not follow it, and the lock is made as a file of its own.
dir="$scratch/lock-link-at-open"
make_tree "$dir"
shim PW_FAIL_PATH=bbs/PNLWRT.LCK PW_FAIL_CALL=open PW_FAIL_NTH=1 PW_FAIL_ERRNO=RUN \
  PW_FAIL_RUN="ln -sf ../planted bbs/PNLWRT.LCK" PW_FAIL_TRACE="$scratch/lock-link-at-open.trace"
run_program "$dir" "7"
env_args=()
grep -qx injected "$scratch/lock-link-at-open.trace" || fault "lock-link-at-open: no link was planted"
[[ $status == 0 ]] || fault "lock-link-at-open: exit status $status"
[[ -e $dir/planted ]] && fault "lock-link-at-open: the open followed the link and made the file it led to"
[[ -f $dir/bbs/PNLWRT.LCK && ! -L $dir/bbs/PNLWRT.LCK ]] ||
  fault "lock-link-at-open: PNLWRT.LCK is not a file of its own"

# SIGTERM right after the exchange of names, an editor's save just before it.
dir="$scratch/signal-exchange"
make_tree "$dir"
shim PW_FAIL_PATH=bbs/DAILYLMT PW_FAIL_CALL=rename PW_FAIL_NTH=1 PW_FAIL_ERRNO=TOUCH \
  PW_FAIL_RUN="printf 'saved by the editor\r\n' >bbs/DAILYLMT.DAT" PW_FAIL_RAISE=TERM
run_program "$dir" "7"
env_args=()
[[ $status == 143 ]] || fault "signal-exchange: exit status $status, not 143"
if [[ -e $dir/bbs/DAILYLMT.NEW ]]; then
  cmp -s "$dir/bbs/DAILYLMT.NEW" <(printf 'saved by the editor\r\n') ||
    fault "signal-exchange: DAILYLMT.NEW is not the editor's save"
else
  fault "signal-exchange: the editor's save under DAILYLMT.NEW was removed"
fi

# SIGTERM right after the exchange of names, with no other save: the name holds the
# file read, which the cleaning removes next; the signal removes it the same way.
dir="$scratch/signal-after-exchange"
make_tree "$dir"
shim PW_FAIL_PATH=bbs/DAILYLMT PW_FAIL_CALL=rename PW_FAIL_NTH=1 PW_FAIL_ERRNO=TOUCH \
  PW_FAIL_RAISE=TERM
run_program "$dir" "7"
env_args=()
[[ $status == 143 ]] || fault "signal-after-exchange: exit status $status, not 143"
[[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "signal-after-exchange: the file read was left as DAILYLMT.NEW"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '%s' "$cleaned_levels") ||
  fault "signal-after-exchange: DAILYLMT.DAT is not the cleaned copy"

# SIGINT while pwview writes its page under a temporary name.
dir="$scratch/page-signal"
cp -a "$ref" "$dir"
status=0
# The page's directory named in full: only the page is written there.
(cd "$dir" && bounded env LD_PRELOAD="$SHIM" PW_FAIL_UNNAMED=EOPNOTSUPP PW_FAIL_PATH="$dir" \
  PW_FAIL_CALL=write PW_FAIL_NTH=1 PW_FAIL_ERRNO=TOUCH PW_FAIL_RAISE=INT \
  "$PWVIEW" --html "$dir" >"$dir.screen" 2>&1) || status=$?
[[ $status == 130 ]] || fault "page-signal: exit status $status, not 130"
left=$(cd "$dir" && find . -name '*.new')
[[ -n $left ]] && fault "page-signal: $left left behind"

echo "faults: $fault_count"
((fault_count == 0))
