#!/usr/bin/env bash
# Files left as they are: a run again over display files that are right writes,
# renames and links nothing (the shim counts the calls, and each file keeps its inode
# and change time); a file changed by hand is replaced and counted apart; a read-only
# display file is kept, told on one line, without a warning; pwview flags a file by
# its bytes, not its time, and looks at the files of levels that share a picture. Files replaced by a user who is not root keep their group
# where the user belongs to it (as root this runs the program as the nobody user);
# files replaced by root keep their owner and group, either of which may differ.
# Usage: kept_files_test.sh PROGRAM PWVIEW SHIM SANITIZED (ON for a sanitizer build)
set -uo pipefail
source "$(dirname "$0")/common.sh"
# Copied where the unprivileged user can surely reach them.
cp "$1" "$scratch/panelwright"
cp "$2" "$scratch/pwview"
chmod 755 "$scratch/panelwright" "$scratch/pwview"
PROGRAM="$scratch/panelwright"
PWVIEW="$scratch/pwview"
SHIM=$3
shim_under_sanitizer "${4:-OFF}"

# Inode and change time (to the nanosecond) of each display file: a replacement
# changes the first, a write or a change of mode the second.
identities() { (cd "$1/display" && stat -c '%n %i %z' *.CLR *.BBS); }
count_of() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
on_screen() { joined_screen "$1.screen" | grep -qF "$2"; }
# summary_count DIR TEXT: how many runs ended with the summary TEXT.
summary_count() { grep -cF "$2" "$1.screen"; }

tree="$scratch/tree"
make_tree "$tree"
run_program "$tree" "1y 2y 3y 4y 5y 7"
[[ $status == 0 ]] || fault "first run: exit status $status"
reference="$scratch/reference"
cp -a "$tree/display" "$reference"

echo "== a run again over files that are right"
before=$(identities "$tree")
env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH=display PW_FAIL_TRACE="$scratch/again-calls"
  PW_FAIL_LOG="$scratch/again-log")
run_program "$tree" "1y 2y 3y 4y 5y 7"
env_args=()
[[ $status == 0 ]] || fault "again: exit status $status"
for kind in write rename link fchmod fchown fsync; do
  n=$(count_of "$scratch/again-calls" "$kind")
  [[ $n == 0 ]] || fault "again: $n $kind calls on the display directory"
done
grep -E 'pwtmp|\(unnamed' "$scratch/again-log" && fault "again: a file was made to replace one"
[[ $before == "$(identities "$tree")" ]] || fault "again: a display file's inode or change time changed"
n=$(summary_count "$tree" "Wrote 0 display files for 2 security levels; 4 were already up to date.")
[[ $n == 5 ]] || fault "again: $n of the 5 runs said all 4 files were up to date"

echo "== a file changed by hand, and a read-only hand-made menu"
printf 'x' >>"$tree/display/SOP10.CLR"
printf 'hand-made\r\n' >"$tree/display/SOP20.BBS"
chmod 444 "$tree/display/SOP20.BBS"
before=$(identities "$tree" | grep -v SOP10.CLR)
old_inode=$(stat -c %i "$tree/display/SOP10.CLR")
run_program "$tree" "5y 7"
[[ $status == 0 ]] || fault "hand-made: exit status $status, not 0"
cmp -s "$tree/display/SOP10.CLR" "$reference/SOP10.CLR" || fault "hand-made: SOP10.CLR not made again"
[[ $(stat -c %i "$tree/display/SOP10.CLR") != "$old_inode" ]] ||
  fault "hand-made: SOP10.CLR was written in place, not replaced whole"
[[ $before == "$(identities "$tree" | grep -v SOP10.CLR)" ]] ||
  fault "hand-made: a file other than SOP10.CLR was touched"
[[ $(cat "$tree/display/SOP20.BBS") == $'hand-made\r' ]] || fault "hand-made: SOP20.BBS lost its content"
[[ $(stat -c %a "$tree/display/SOP20.BBS") == 444 ]] || fault "hand-made: SOP20.BBS lost its mode"
on_screen "$tree" "SOP20.BBS is read-only and differs from what SFSYSOP.MNU now gives; it is kept as it is." ||
  fault "hand-made: the kept file is not told"
on_screen "$tree" "Wrote 1 display file for 2 security levels; 2 were already up to date; 1 read-only file was kept as it is." ||
  fault "hand-made: the summary does not count 1 written, 2 up to date and 1 kept"

echo "== pwview: stale by the bytes"
page_status() {
  local status=0
  (cd "$tree" && bounded "$PWVIEW" --html . -o "$scratch/page.html" >"$scratch/page.out" 2>"$scratch/page.err") || status=$?
  echo "$status"
}
n=$(page_status)
[[ $n == 0 ]] || fault "pwview: status $n over files that are right (a read-only one among them)"
# Newer than every display file, with the same content.
touch -d '+1 hour' "$tree/bbs/SFSYSOP.MNU"
n=$(page_status)
[[ $n == 0 ]] || fault "pwview: status $n after only the time of SFSYSOP.MNU changed"
printf 'x' >>"$tree/display/MSG10.CLR"
n=$(page_status)
[[ $n == 2 ]] || fault "pwview: status $n over a changed MSG10.CLR, not 2"
# Changed by hand after SFMSG.MNU: the menu file is not blamed.
grep -qF "MSG10.CLR is out of date: run the Message area again." \
  "$scratch/page.html" || fault "pwview: the changed MSG10.CLR is not flagged"
n=$(grep -c 'is out of date\|is not what' "$scratch/page.html")
[[ $n == 1 ]] || fault "pwview: $n files flagged as stale, not 1"
# Levels whose files hold the same bytes share a picture, but each level's files are
# looked at: both stale, both flagged.
same="$scratch/same"
make_tree "$same"
printf '10,5,60\r\n15,5,60\r\n' >"$same/bbs/DAILYLMT.DAT"
run_program "$same" "5y 7"
cmp -s "$same/display/SOP10.CLR" "$same/display/SOP15.CLR" || fault "pwview: SOP10.CLR and SOP15.CLR differ"
sed -i 's/Read the news/Read the old news/' "$same/bbs/SFSYSOP.MNU"
status=0
(cd "$same" && bounded "$PWVIEW" --html . -o "$scratch/same.html" 2>/dev/null) || status=$?
[[ $status == 2 ]] || fault "pwview: status $status over two stale levels, not 2"
for name in SOP10.CLR SOP10.BBS SOP15.CLR SOP15.BBS; do
  grep -qE "$name (is not what|is out of date)" "$scratch/same.html" || fault "pwview: the stale $name is not flagged"
done

echo "== a hand-made menu saved read-only between the check and the name"
# The sysop saves MAIN2.CLR (here MAIN10.CLR) read-only while the Main area is made:
# at the one sync of the area's batch, after every level was checked and written, before
# any file takes its name. It is kept, and told; the other files are made.
saved="$scratch/saved"
make_tree "$saved"
printf 'old\r\n' >"$saved/display/MAIN10.CLR"
printf 'old\r\n' >"$saved/display/MAIN20.CLR"
env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH=display PW_FAIL_CALL=syncfs PW_FAIL_NTH=1
  PW_FAIL_ERRNO=TOUCH
  PW_FAIL_RUN="printf 'hand-made\r\n' >display/MAIN10.CLR && chmod 444 display/MAIN10.CLR")
run_program "$saved" "2y 7"
env_args=()
[[ $status == 2 ]] || fault "saved: exit status $status, not 2"
cmp -s "$saved/display/MAIN10.CLR" <(printf 'hand-made\r\n') || fault "saved: MAIN10.CLR was replaced"
[[ $(stat -c %a "$saved/display/MAIN10.CLR") == 444 ]] || fault "saved: MAIN10.CLR lost its mode"
cmp -s "$saved/display/MAIN20.CLR" "$tree/display/MAIN20.CLR" || fault "saved: MAIN20.CLR was not made"
on_screen "$saved" "MAIN10.CLR changed while the run was making it; it is kept as it is: run the Main area again to replace it." ||
  fault "saved: the change is not told"
on_screen "$saved" "Wrote 3 display files for 2 security levels; 1 changed meanwhile was kept as it is." ||
  fault "saved: the closing line does not count the file kept"
[[ -z $(find "$saved/display" -name '*.pwtmp' -o -name '*.new' -o -name '*.NEW') ]] ||
  fault "saved: a temporary file was left"

echo "== the group of a file replaced by a user who is not root"
if ((EUID != 0)) || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "skipped: needs root, setpriv and the nobody user to run as a user of two groups"
else
  uid=$(id -u nobody) gid=$(id -g nobody) member=4242 other=4343
  runner=(setpriv --reuid="$uid" --regid="$gid" --groups="$gid,$member" --)
  groups="$scratch/groups"
  make_tree "$groups"
  printf 'old\r\n' >"$groups/display/SOP10.CLR"
  printf 'old\r\n' >"$groups/display/SOP10.BBS"
  chown -R "$uid:$gid" "$groups"
  # DAILYLMT.DAT has doubled CRs, so it is cleaned through a new file.
  chgrp "$member" "$groups/bbs/DAILYLMT.DAT" "$groups/display/SOP10.CLR"
  chgrp "$other" "$groups/display/SOP10.BBS"
  chmod 640 "$groups/bbs/DAILYLMT.DAT" "$groups/display/SOP10.CLR"
  run_program "$groups" "5y 7"
  runner=()
  [[ $status == 0 ]] || fault "groups: exit status $status"
  grep -q $'\r\r' "$groups/bbs/DAILYLMT.DAT" && fault "groups: DAILYLMT.DAT was not cleaned"
  cmp -s "$groups/display/SOP10.CLR" "$reference/SOP10.CLR" || fault "groups: SOP10.CLR not replaced"
  for file in bbs/DAILYLMT.DAT display/SOP10.CLR; do
    got=$(stat -c '%g %a' "$groups/$file")
    [[ $got == "$member 640" ]] || fault "groups: $file has group and mode $got, not $member 640"
  done
  # A group the user is not in cannot be kept: the file is replaced all the same.
  cmp -s "$groups/display/SOP10.BBS" "$reference/SOP10.BBS" || fault "groups: SOP10.BBS not replaced"
  got=$(stat -c %g "$groups/display/SOP10.BBS")
  [[ $got == "$gid" ]] || fault "groups: SOP10.BBS has group $got, not the user's $gid"
fi

echo "== the owner and group of a file replaced by root"
if ((EUID != 0)) || ! id nobody >/dev/null 2>&1; then
  echo "skipped: needs root and the nobody user"
else
  uid=$(id -u nobody) gid=$(id -g nobody)
  owners="$scratch/owners"
  make_tree "$owners"
  printf 'old\r\n' >"$owners/display/SOP10.CLR"
  printf 'old\r\n' >"$owners/display/SOP10.BBS"
  printf 'old\r\n' >"$owners/display/SOP20.CLR"
  # Root's new file differs from each old one in the group alone (a BBS run by a member
  # of it reads the file), in the owner alone, or in both.
  chown "0:$gid" "$owners/display/SOP10.CLR"
  chown "$uid:0" "$owners/display/SOP10.BBS"
  chown "$uid:$gid" "$owners/bbs/DAILYLMT.DAT" "$owners/display/SOP20.CLR"
  chmod 640 "$owners/display/SOP10.CLR" "$owners/display/SOP10.BBS" "$owners/bbs/DAILYLMT.DAT"
  chmod 2644 "$owners/display/SOP20.CLR"
  run_program "$owners" "5y 7"
  [[ $status == 0 ]] || fault "owners: exit status $status"
  grep -q $'\r\r' "$owners/bbs/DAILYLMT.DAT" && fault "owners: DAILYLMT.DAT was not cleaned"
  for entry in "display/SOP10.CLR 0 $gid 640" "display/SOP10.BBS $uid 0 640" \
    "bbs/DAILYLMT.DAT $uid $gid 640" "display/SOP20.CLR $uid $gid 2644"; do
    read -r file want <<<"$entry"
    if [[ $file == display/* ]] && ! cmp -s "$owners/$file" "$reference/${file#display/}"; then
      fault "owners: $file not replaced"
    fi
    got=$(stat -c '%u %g %a' "$owners/$file")
    [[ $got == "$want" ]] || fault "owners: $file has owner, group and mode $got, not $want"
  done
fi

if ((fault_count > 0)); then
  echo "--- last screen:"
  cat "$tree.screen"
fi
echo "faults: $fault_count"
((fault_count == 0))
