#!/usr/bin/env bash
# Durability and files changed by another program, seen through the failing-call
# shim's log of the calls on the BBS and display files:
# - a cleaning syncs its temporary file before renaming it over DAILYLMT.DAT, and the
#   BBS directory after the rename;
# - a display file's replacement makes no sync call (it can always be made again);
# - a new display file is made without a name and linked in whole, and where the file
#   system has no such files (the shim refuses them as bindfs does) it is written under
#   its temporary name and renamed in, with the same bytes;
# - DAILYLMT.DAT saved by another program while it is being cleaned (the shim appends
#   a level to it just before the look at whether it changed, or between that look and
#   the rename) stays as that program left it: the newer content survives, the warning
#   is shown, and the file is read as it now stands.
# Usage: durability_test.sh PROGRAM SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
runner=()
if [[ ${3:-OFF} == ON ]]; then
  # The sanitizer runtime wants to be first in the library list; the shim only passes
  # calls on, so that check may be waived.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi

# index_of FILE LINE: the number of the first line of FILE that is LINE exactly, or 0.
index_of() { grep -nxF -- "$2" "$1" | head -n 1 | cut -d: -f1 || true; }

# --- the cleaning's calls, in order ---------------------------------------------------
dir="$scratch/sync"
make_tree "$dir"
bbs=$(realpath "$dir/bbs")
base_env=()
env_args=("${base_env[@]}" LD_PRELOAD="$SHIM" PW_FAIL_PATH="$bbs" PW_FAIL_LOG="$scratch/sync.log")
# The program opens its files by the configured relative path: give it the full one.
printf '%s\r\n%s\r\n%s\r\n' "$bbs" "$(realpath "$dir/display")" "Sync Test BBS" >"$dir/PNLWRT.CFG"
run_program "$dir" ""
[[ $status == 0 ]] || fault "the cleaning run ended with status $status"
log="$scratch/sync.log"
# The cleaned copy is written without a name where the file system allows, and named
# only for its rename.
temp_sync=$(index_of "$log" "fsync $bbs/(unnamed)")
[[ -n $temp_sync ]] || temp_sync=$(index_of "$log" "fsync $bbs/DAILYLMT.NEW")
renamed=$(index_of "$log" "rename $bbs/DAILYLMT.NEW $bbs/DAILYLMT.DAT")
dir_sync=$(index_of "$log" "fsync $bbs")
echo "cleaning's calls: temporary file synced at call ${temp_sync:-never}, renamed at ${renamed:-never}, directory synced at ${dir_sync:-never}"
[[ -n $renamed ]] || fault "DAILYLMT.NEW was never renamed over DAILYLMT.DAT"
[[ -n $temp_sync && -n $renamed ]] && ((temp_sync < renamed)) ||
  fault "the temporary file was not synced before the rename"
[[ -n $dir_sync && -n $renamed ]] && ((dir_sync > renamed)) ||
  fault "the BBS directory was not synced after the rename"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\n20,5,60\r\n') || fault "DAILYLMT.DAT is not cleaned"

# --- a display run syncs nothing ---------------------------------------------------------
display=$(realpath "$dir/display")
env_args=("${base_env[@]}" LD_PRELOAD="$SHIM" PW_FAIL_PATH="$display" PW_FAIL_LOG="$scratch/display.log")
run_program "$dir" "5y "
[[ $status == 0 ]] || fault "the display run ended with status $status"
# New files are linked in whole (made without a name), old ones renamed over.
placed=$(grep -cE "^(rename [^ ]+|link) $display/SOP" "$scratch/display.log" || true)
syncs=$(grep -c '^fsync ' "$scratch/display.log" || true)
echo "display run: $placed files put in place, $syncs sync calls"
((placed == 4)) || fault "the display run put $placed files in place, not 4"
((syncs == 0)) || fault "the display run made $syncs sync calls"

# --- new files with and without unnamed files ---------------------------------------------
# The Sysop run makes four new display files; each is first tried without a name. Where
# the system refuses that, each goes in by a rename of its named temporary file.
for form in unnamed named; do
  dir="$scratch/new-$form"
  make_tree "$dir"
  display=$(realpath "$dir/display")
  printf '%s\r\n%s\r\n%s\r\n' "$(realpath "$dir/bbs")" "$display" "New Files BBS" >"$dir/PNLWRT.CFG"
  env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH="$display" PW_FAIL_LOG="$scratch/new-$form.log")
  [[ $form == named ]] && env_args+=(PW_FAIL_UNNAMED=EOPNOTSUPP)
  run_program "$dir" "5y "
  [[ $status == 0 ]] || fault "the $form run ended with status $status"
  log="$scratch/new-$form.log"
  tried=$(grep -cxF "open $display (unnamed)" "$log" || true)
  renamed=$(grep -cE "^rename $display/SOP[^ ]+\.pwtmp $display/SOP[^ ]+$" "$log" || true)
  linked=$(grep -cE "^link $display/SOP" "$log" || true)
  echo "new files, $form: $tried made without a name first, $linked linked in, $renamed renamed in"
  ((tried == 4)) || fault "$form: $tried of 4 new files were first tried without a name"
  if [[ $form == named ]]; then
    ((renamed == 4 && linked == 0)) || fault "refused unnamed files: $renamed renamed in, $linked linked"
  else
    # A file system without unnamed files (overlayfs before Linux 6.6) renames here too.
    ((renamed + linked == 4)) || fault "unnamed: $linked linked and $renamed renamed, not 4"
  fi
done
diff -r "$scratch/new-unnamed/display" "$scratch/new-named/display" >/dev/null ||
  fault "the display files differ between the two ways of making them"
[[ -n $(stray_files "$scratch/new-named/display" '^(SOP(10|20)\.(CLR|BBS)|PNLWRT\.LCK)$') ]] &&
  fault "a temporary file was left in the display directory"

# --- DAILYLMT.DAT changed by another program while it is cleaned -------------------------
# The save lands at the first sync on the BBS directory (the cleaned copy's, before the
# look at whether the file changed), or at the rename itself: after that look, where
# only a replacement made in one step with the look can keep it.
for at in fsync rename; do
  dir="$scratch/changed-$at"
  make_tree "$dir"
  bbs=$(realpath "$dir/bbs")
  printf '%s\r\n%s\r\n%s\r\n' "$bbs" "$(realpath "$dir/display")" "Changed Test BBS" >"$dir/PNLWRT.CFG"
  env_args=("${base_env[@]}" LD_PRELOAD="$SHIM" PW_FAIL_PATH="$bbs" PW_FAIL_CALL=$at PW_FAIL_NTH=1
    PW_FAIL_ERRNO=TOUCH PW_FAIL_TOUCH="$bbs/DAILYLMT.DAT" PW_FAIL_TOUCH_TEXT=$'30,7,70\r\r\n'
    PW_FAIL_TRACE="$scratch/changed-$at.trace")
  run_program "$dir" " 5y "
  grep -qx injected "$scratch/changed-$at.trace" || fault "$at: the file was never changed during the cleaning"
  kept=no
  cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\r\n20,5,60\r\r\n30,7,70\r\r\n') && kept=yes
  [[ $kept == yes ]] || fault "$at: the newer DAILYLMT.DAT did not survive as it was saved"
  joined_screen "$dir.screen" | grep -qF "DAILYLMT.DAT changed while it was being cleaned; it was left as it is now." ||
    fault "$at: the change was not told"
  [[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "$at: DAILYLMT.NEW was left behind"
  # Read as it now stands: the doubled CRs give an empty level between the others, and
  # the new level 30 has its menus.
  [[ -e $dir/display/SOP30.CLR ]] || fault "$at: the level saved meanwhile was not read"
  echo "changed meanwhile, saved at the $at: newer content kept: $kept"
done

echo "faults: $fault_count"
((fault_count == 0))
