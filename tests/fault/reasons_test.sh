#!/usr/bin/env bash
# Failures the system reports are told with their reason, never passed over: a look at
# DAILYLMT.DAT or a menu file that fails, a directory whose listing fails (needed to
# find a file named in other letters, and to see the display directory's files), and a
# temporary file a stopped run left that cannot be removed. Each through the shim, in
# a real run of --make main.
# Usage: reasons_test.sh PROGRAM SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
shim_under_sanitizer "${3:-OFF}"

# name | what is done to the tree | call, path part, which call, errno | status |
# text on the screen | Main display files made | the end of the last line, naming the
# place that failed (none: not checked)
cases=(
  "display listing|:|list display 1 EIO|1|Your display directory could not be read: Input/output error|0|/display: Input/output error"
  "BBS listing for dailylmt.dat|mv bbs/DAILYLMT.DAT bbs/dailylmt.dat|list bbs 1 EIO|1|Your DAILYLMT.DAT file could not be read: Input/output error|0|/bbs: Input/output error"
  "BBS listing for sfmain.mnu|mv bbs/SFMAIN.MNU bbs/sfmain.mnu|list bbs 1 EIO|3|The Main menus were not made: SFMAIN.MNU could not be read: Input/output error|0|/bbs: Input/output error"
  "look at DAILYLMT.DAT|:|stat DAILYLMT.DAT 2 EIO|1|Your DAILYLMT.DAT file could not be read: Input/output error|0"
  "look at SFMAIN.MNU|:|stat SFMAIN.MNU 2 EIO|3|The Main menus were not made: SFMAIN.MNU could not be read: Input/output error|0"
  "left-over .pwtmp|printf x >display/MAIN10.CLR.pwtmp|unlink .pwtmp 1 EACCES|2|display/MAIN10.CLR.pwtmp, left by a stopped run, could not be removed: Permission denied|4"
  "left-over DAILYLMT.NEW|printf x >bbs/DAILYLMT.NEW|unlink DAILYLMT.NEW 1 EACCES|2|bbs/DAILYLMT.NEW, left by a stopped run, could not be removed: Permission denied|4"
)
number=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name setup failure want_status want_text want_made want_place <<<"$entry"
  read -r call part nth errno <<<"$failure"
  number=$((number + 1))
  dir="$scratch/case-$number"
  make_tree "$dir"
  printf '10,5,60\r\n20,5,60\r\n' >"$dir/bbs/DAILYLMT.DAT"  # clean: nothing to write there
  (cd "$dir" && eval "$setup")
  status=0
  (cd "$dir" && bounded env LD_PRELOAD="$SHIM" PW_FAIL_CALL="$call" PW_FAIL_PATH="$part" \
    PW_FAIL_NTH="$nth" PW_FAIL_ERRNO="$errno" PW_FAIL_TRACE="$dir.trace" \
    "$PROGRAM" --make main) >"$dir.screen" 2>&1 || status=$?
  grep -qx injected "$dir.trace" || fault "$name: the failure was never made"
  [[ $status == "$want_status" ]] || fault "$name: exit status $status, not $want_status"
  joined_screen "$dir.screen" | grep -qF "$want_text" || fault "$name: \"$want_text\" not told"
  joined_screen "$dir.screen" | grep -qF "wasn't found" && fault "$name: told as not found"
  if [[ -n $want_place ]]; then
    tr -d '\r' <"$dir.screen" | grep -q -- "$want_place\$" || fault "$name: no line names $want_place"
  fi
  made=$(find "$dir/display" -name 'MAIN*' ! -name '*.pwtmp' | wc -l)
  ((made == want_made)) || fault "$name: $made Main display files, not $want_made"
  echo "$name: status $status, $made display files"
done
echo "faults: $fault_count"
((fault_count == 0))
