#!/usr/bin/env bash
# Refused access: a read-only display directory, a read-only BBS directory, an
# unreadable DAILYLMT.DAT, SFSYSOP.MNU, SFDOOR.MNU or PNLWRT.CFG, a BBS directory that
# cannot be entered, and a PNLWRT.CFG that is a directory. Each must give its screen
# (for a refused file the permission to give) and exit status and change nothing it
# must not. A display file that cannot be read is told so by --check and by pwview's
# page; a directory in its place, with no menu file to check against, the page tells
# as missing. Root ignores permission bits, so as root the programs run as the nobody
# user.
# Usage: refused_access_test.sh PROGRAM PWVIEW
set -uo pipefail
source "$(dirname "$0")/common.sh"
# The programs are copied where the unprivileged user can surely reach them.
cp "$1" "$scratch/panelwright"
cp "$2" "$scratch/pwview"
PROGRAM="$scratch/panelwright"
PWVIEW="$scratch/pwview"
chmod 755 "$PROGRAM" "$PWVIEW"

owner=()
if ((EUID == 0)); then
  if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "skipped: running as root, and setpriv or the nobody user is missing"
    exit 77
  fi
  runner=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --)
  owner=(chown -R "nobody:$(id -gn nobody)")
fi

denied="Permission denied"
advice="Access is refused: give the user that runs Panelwright the right to read it."
# name | setup | keys | status (2: Exit reached after a warning; 3: after display files
# were not written) | text on the screen (| separates
# several) | unchanged
cases=(
  "display-read-only|chmod 555 display|5y |3|Could not write SOP10.CLR: $denied|Could not write SOP20.BBS: $denied|display"
  # DAILYLMT.DAT is clean (nothing to write, nothing to tell); SFDOOR.MNU is not, and its
  # doors are read as the cleaning would leave them.
  "bbs-read-only|chmod 555 bbs|1y |2|SFDOOR.MNU could not be cleaned and was left as it was: $denied|Total Doors: 2|bbs"
  # A file refused: the advice is the permission to give, not PNLWRT.CFG.
  "dailylmt-unreadable|chmod 000 bbs/DAILYLMT.DAT||1|Your DAILYLMT.DAT file could not be read: $denied|$advice|."
  "menu-unreadable|chmod 000 bbs/SFSYSOP.MNU|5y|1|Your SFSYSOP.MNU file could not be read: $denied|$advice|."
  "door-menu-unreadable|chmod 000 bbs/SFDOOR.MNU|1y|1|Your SFDOOR.MNU file could not be read: $denied|$advice|."
  "cfg-unreadable|chmod 000 PNLWRT.CFG||1|Your PNLWRT.CFG file is not setup correctly, or was not found.|$advice|."
  "bbs-unsearchable|chmod 000 bbs||1|Your DAILYLMT.DAT file wasn't found in the path you specified.|$advice|."
  "cfg-is-directory|rm PNLWRT.CFG && mkdir PNLWRT.CFG||1|Your PNLWRT.CFG file is not setup correctly, or was not found.|and that it is setup correctly. Read PNLWRT.DOC for details.|."
)

tried=0
for entry in "${cases[@]}"; do
  IFS='|' read -r -a field <<<"$entry"
  name=${field[0]} setup=${field[1]} keys=${field[2]} want_status=${field[3]}
  unchanged=${field[-1]}
  texts=("${field[@]:4:${#field[@]}-5}")
  dir="$scratch/$name"
  make_tree "$dir"
  # Already clean, so a cleaning that does run changes no byte.
  printf '10,5,60\r\n20,5,60\r\n' >"$dir/bbs/DAILYLMT.DAT"
  printf 'old\r\n' >"$dir/display/SOP10.CLR"
  ((${#owner[@]})) && "${owner[@]}" "$dir"
  (cd "$dir" && eval "$setup")
  before=$(snapshot "$dir/$unchanged")
  run_program "$dir" "$keys"
  tried=$((tried + 1))
  [[ $status == "$want_status" ]] || fault "$name: exit status $status, not $want_status"
  for text in "${texts[@]}"; do
    joined_screen "$dir.screen" | grep -qF "$text" || fault "$name: the screen lacks \"$text\""
  done
  # Where the advice is the right to give, PNLWRT.CFG is not the problem.
  if [[ " ${texts[*]} " == *"$advice"* ]] && joined_screen "$dir.screen" | grep -qF "check your PNLWRT.CFG"; then
    fault "$name: the screen also says to check PNLWRT.CFG"
  fi
  [[ $before == "$(snapshot "$dir/$unchanged")" ]] || fault "$name: $unchanged changed"
  if ((fault_count > 0)); then
    echo "--- screen of $name:"
    cat "$dir.screen"
  fi
  chmod -R u+rwX "$dir"
done

# A display file that cannot be read is not missing: --check and the page say why.
dir="$scratch/display-unreadable"
make_tree "$dir"
((${#owner[@]})) && "${owner[@]}" "$dir"
(cd "$dir" && bounded "${runner[@]}" "$PROGRAM" --make sysop </dev/null >/dev/null 2>&1) ||
  fault "display-unreadable: the first run failed"
# Write without read: with no write bit it would be a read-only file, kept as the
# sysop's own.
chmod 200 "$dir/display/SOP10.BBS"
# Where the menu file is not there to check against, the page's own look at a display
# file tells a directory in its place as missing.
rm "$dir/bbs/SFMSG.MNU"
mkdir "$dir/display/MSG10.CLR"
status=0
(cd "$dir" && bounded "${runner[@]}" "$PROGRAM" --check sysop </dev/null >"$dir.screen" 2>&1) || status=$?
tried=$((tried + 1))
[[ $status == 2 ]] || fault "display-unreadable: --check ended with status $status, not 2"
grep -qx "SOP10.BBS could not be read: $denied" "$dir.screen" ||
  fault "display-unreadable: --check does not tell SOP10.BBS as unreadable"
status=0
(cd "$dir" && bounded "${runner[@]}" "$PWVIEW" --html . -o page.html >/dev/null 2>&1) || status=$?
[[ $status == 2 ]] || fault "display-unreadable: pwview ended with status $status, not 2"
grep -q "SOP10\.BBS[^<]* read: $denied" "$dir/page.html" 2>/dev/null ||
  fault "display-unreadable: the page does not flag SOP10.BBS as unreadable"
grep -q "MSG10\.CLR[^<]* is missing" "$dir/page.html" 2>/dev/null ||
  fault "display-unreadable: the page does not tell the directory MSG10.CLR as missing"
# The caller's view of that file says why it cannot show it, not that it is missing.
status=0
(cd "$dir" && bounded "${runner[@]}" "$PWVIEW" --caller 10 --area sysop --plain . </dev/null \
  >/dev/null 2>"$dir.caller") || status=$?
[[ $status == 1 ]] || fault "display-unreadable: pwview --caller ended with status $status, not 1"
grep -q "SOP10\.BBS: $denied" "$dir.caller" && ! grep -q "not found" "$dir.caller" ||
  fault "display-unreadable: pwview --caller does not tell SOP10.BBS as unreadable: $(cat "$dir.caller")"
if ((fault_count > 0)); then cat "$dir.screen"; fi

echo "access cases tried: $tried, ran as: $(${runner[@]+"${runner[@]}"} id -un)"
echo "faults: $fault_count"
((fault_count == 0))
