#!/usr/bin/env bash
# Special files where the program's own files should be: a FIFO or a link to a device
# as a BBS file, PNLWRT.CFG or a lock file, and links, a directory or a FIFO as a
# display file. Each is refused at once with a screen that
# names it and says what it is; nothing blocks, and no device is written or replaced.
# A link to a regular file elsewhere (a multi-node board's shared file) is read as
# cleaned and never written, with a note. Devices are made with mknod in the test's own tree.
# Usage: special_files_test.sh PROGRAM
set -uo pipefail
PROGRAM=$1
source "$(dirname "$0")/../fault/common.sh"

# A program blocked in an open is stopped after this long, and the case fails.
limit_seconds=10
fifo="a FIFO, not a regular file"
device="a device, not a regular file"
have_mknod=1
mknod "$scratch/probe" c 1 3 2>/dev/null || have_mknod=0
rm -f "$scratch/probe"

# name | setup (run in the tree) | keys | exit status | text on the screen | check that
# must hold afterwards (run in the tree)
cases=(
  "levels-fifo|rm bbs/DAILYLMT.DAT && mkfifo bbs/DAILYLMT.DAT||1|Your DAILYLMT.DAT file could not be read: $fifo|test -p bbs/DAILYLMT.DAT"
  "main-fifo|rm bbs/SFMAIN.MNU && mkfifo bbs/SFMAIN.MNU|2y|1|Your SFMAIN.MNU file could not be read: $fifo|test -p bbs/SFMAIN.MNU"
  "doors-fifo|rm bbs/SFDOOR.MNU && mkfifo bbs/SFDOOR.MNU|1y|1|Your SFDOOR.MNU file could not be read: $fifo|test ! -e bbs/SFDOOR.NEW"
  "config-fifo|rm PNLWRT.CFG && mkfifo PNLWRT.CFG||1|Your PNLWRT.CFG file is not setup correctly|test -p PNLWRT.CFG"
  # The lock file is only looked at when DAILYLMT.DAT needs cleaning, as it does here.
  "bbs-lock-fifo|mkfifo bbs/PNLWRT.LCK| 7|2|bbs/PNLWRT.LCK|test -p bbs/PNLWRT.LCK"
  "display-lock-fifo|mkfifo display/PNLWRT.LCK|5y  7|2|display/PNLWRT.LCK|test -p display/PNLWRT.LCK"
  # A display file is the display directory's own regular file: a link there is
  # replaced (the link, not where it leads), even when what it leads to is right.
  "display-link-out|printf 'victim\\r\\n' >victim.txt && ln -s ../victim.txt display/SOP10.CLR|5y 7|0|Choose|test -f display/SOP10.CLR && test ! -L display/SOP10.CLR && grep -q 'Read the news' display/SOP10.CLR && test \"\$(cat victim.txt)\" = \$'victim\\r'"
  "display-link-dangling|ln -s ../made.txt display/SOP20.CLR|5y 7|0|Choose|test ! -e made.txt && test -f display/SOP20.CLR && test ! -L display/SOP20.CLR"
  "display-link-shared|printf 'old\\r\\n' >display/MAIN10.CLR && ln -s MAIN10.CLR display/MAIN20.CLR|2y 7|0|Choose|test ! -L display/MAIN20.CLR && grep -q 'Chat with the sysop' display/MAIN20.CLR && ! grep -q 'Chat with the sysop' display/MAIN10.CLR"
  "display-link-right|\"\$PROGRAM\" <<<'5y 7' >/dev/null; mkdir kept && mv display/SOP10.BBS kept/ && ln -s ../kept/SOP10.BBS display/SOP10.BBS|5y 7|0|Choose|test -f display/SOP10.BBS && test ! -L display/SOP10.BBS && cmp -s display/SOP10.BBS kept/SOP10.BBS"
  # Neither a file nor a link: left alone and told, and the run goes on.
  "display-directory|mkdir display/SOP10.CLR|5y 7|3|Could not write SOP10.CLR: Is a directory|test -d display/SOP10.CLR && test -f display/SOP10.BBS && test -f display/SOP20.CLR"
  "display-fifo|mkfifo display/SOP10.BBS|5y 7|3|Could not write SOP10.BBS: $fifo|test -p display/SOP10.BBS && test -f display/SOP20.BBS"
  # A shared file elsewhere: read as cleaned, left as it is, the link kept; a note, no
  # warning.
  "levels-shared|mkdir shared && mv bbs/DAILYLMT.DAT shared/ && ln -s ../shared/DAILYLMT.DAT bbs/DAILYLMT.DAT| 7|0|DAILYLMT.DAT is a link to|test -L bbs/DAILYLMT.DAT && cmp -s shared/DAILYLMT.DAT <(printf '10,5,60\r\r\n20,5,60\r\r\n') && test ! -e shared/DAILYLMT.NEW && test ! -e bbs/DAILYLMT.NEW"
)
if ((have_mknod)); then
  cases+=(
    "doors-null|mkdir dev && mknod dev/null c 1 3 && rm bbs/SFDOOR.MNU && ln -s ../dev/null bbs/SFDOOR.MNU|1y|1|Your SFDOOR.MNU file could not be read: $device|test -c dev/null && test \"\$(ls dev)\" = null"
    "levels-zero|mkdir dev && mknod dev/zero c 1 5 && rm bbs/DAILYLMT.DAT && ln -s ../dev/zero bbs/DAILYLMT.DAT||1|Your DAILYLMT.DAT file could not be read: $device|test -c dev/zero && test \"\$(ls dev)\" = zero"
  )
else
  echo "note: mknod is refused here; the device cases are not run"
fi

tried=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name setup keys want_status text check <<<"$entry"
  dir="$scratch/$name"
  faults_before=$fault_count
  make_tree "$dir"
  (cd "$dir" && eval "$setup") || { fault "$name: the setup failed"; continue; }
  runner=(timeout "$limit_seconds")
  run_program "$dir" "$keys"
  runner=()
  tried=$((tried + 1))
  if [[ $status == 124 ]]; then
    fault "$name: still running after $limit_seconds s"
  elif [[ $status != "$want_status" ]]; then
    fault "$name: exit status $status, not $want_status"
  fi
  joined_screen "$dir.screen" | grep -qF "$text" || fault "$name: the screen lacks \"$text\""
  (cd "$dir" && eval "$check") || fault "$name: afterwards, this does not hold: $check"
  if ((fault_count > faults_before)); then
    echo "--- screen of $name:"
    cat "$dir.screen"
  fi
done

echo "special file cases tried: $tried"
echo "faults: $fault_count"
((fault_count == 0))
