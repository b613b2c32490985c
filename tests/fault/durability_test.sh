#!/usr/bin/env bash
# Durability and files changed by another program, seen through the failing-call
# shim's log of the calls on the BBS and display files:
# - a cleaning syncs its temporary file before renaming it over DAILYLMT.DAT, and the
#   BBS directory after the rename, where names can be exchanged in one step and where
#   they cannot (the shim refuses the exchange with EINVAL, as vfat does);
# - every display file that takes its name was synced after its last write and before
#   its name (an area's files waiting unnamed by one syncfs, named ones each by its
#   own), the display directory is synced after the last name, and files up to date
#   are neither written nor synced;
# - a new display file is made without a name and linked in whole, and where the file
#   system has no such files (the shim refuses them as bindfs does) it is written under
#   its temporary name and renamed in, with the same bytes;
# - DAILYLMT.DAT saved by another program while it is being cleaned (the shim appends
#   a level to it just before the look at whether it changed, or between that look and
#   the rename) stays as that program left it: the newer content survives, the warning
#   is shown, and the file is read as it now stands; where names cannot be exchanged,
#   a save before the look is kept the same way.
# Usage: durability_test.sh PROGRAM SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
runner=()
shim_under_sanitizer "${3:-OFF}"

# index_of FILE LINE: the number of the first line of FILE that is LINE exactly, or 0.
index_of() { grep -nxF -- "$2" "$1" | head -n 1 | cut -d: -f1 || true; }

# --- the cleaning's calls, in order ---------------------------------------------------
base_env=()
for form in exchange no-exchange; do
  dir="$scratch/sync-$form"
  make_tree "$dir"
  bbs=$(realpath "$dir/bbs")
  log="$scratch/sync-$form.log"
  env_args=("${base_env[@]}" LD_PRELOAD="$SHIM" PW_FAIL_PATH="$bbs" PW_FAIL_LOG="$log")
  [[ $form == no-exchange ]] && env_args+=(PW_FAIL_EXCHANGE=EINVAL)
  # The program opens its files by the configured relative path: give it the full one.
  printf '%s\r\n%s\r\n%s\r\n' "$bbs" "$(realpath "$dir/display")" "Sync Test BBS" >"$dir/PNLWRT.CFG"
  run_program "$dir" ""
  [[ $status == 0 ]] || fault "$form: the cleaning run ended with status $status"
  # The cleaned copy is written without a name where the file system allows, and named
  # only for its rename.
  temp_sync=$(grep -nE "^fsync $bbs/\(unnamed#[0-9]+\)$" "$log" | head -n 1 | cut -d: -f1 || true)
  [[ -n $temp_sync ]] || temp_sync=$(index_of "$log" "fsync $bbs/DAILYLMT.NEW")
  renamed=$(index_of "$log" "rename $bbs/DAILYLMT.NEW $bbs/DAILYLMT.DAT")
  dir_sync=$(index_of "$log" "fsync $bbs")
  echo "$form, cleaning's calls: temporary file synced at call ${temp_sync:-never}, renamed at ${renamed:-never}, directory synced at ${dir_sync:-never}"
  [[ -n $renamed ]] || fault "$form: DAILYLMT.NEW was never renamed over DAILYLMT.DAT"
  [[ -n $temp_sync && -n $renamed ]] && ((temp_sync < renamed)) ||
    fault "$form: the temporary file was not synced before the rename"
  [[ -n $dir_sync && -n $renamed ]] && ((dir_sync > renamed)) ||
    fault "$form: the BBS directory was not synced after the rename"
  cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\n20,5,60\r\n') || fault "$form: DAILYLMT.DAT is not cleaned"
  [[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "$form: DAILYLMT.NEW was left behind"
done

# --- the display files' calls, in order ----------------------------------------------
# check_order LOG DISPLAY WHAT: every display file that takes its name (a link or a
# rename onto it) was synced after its last write and before its name, by its own
# sync or by a syncfs after that write; no write follows a name; the directory is
# synced after the last name. Sets `order` to "NAMED SYNCFS FILESYNCS DIRSYNCS".
check_order() {
  local log=$1 display=$2 what=$3 line
  order=""
  while IFS= read -r line; do
    case $line in
      "FAULT "*) fault "$what: ${line#FAULT }" ;;
      *) order=$line ;;
    esac
  done < <(awk -v dir="$display" '
    function bad(text) { print "FAULT " text }
    function temp(path) { return path ~ /\.pwtmp$/ }
    function named(final, file,   synced) {
      count++
      lastName = NR
      namedAt[file] = NR
      synced = syncedAt[file] > syncfsAt ? syncedAt[file] : syncfsAt
      if (!(file in lastWrite)) bad(final " took its name with no write seen")
      else if (synced < lastWrite[file])
        bad(final " took its name (call " NR ") with its last write (call " lastWrite[file] ") not synced")
    }
    $1 == "write" {
      lastWrite[$2] = NR
      if ($2 in namedAt) bad("a write to " $2 " after its name")
    }
    $1 == "syncfs" { syncfsAt = NR; syncfs++ }
    $1 == "fsync" && $2 != dir { syncedAt[$2] = NR; filesyncs++ }
    $1 == "fsync" && $2 == dir { dirSyncAt = NR; dirsyncs++ }
    $1 == "link" { if (temp($2)) alias[$2] = $3; else named($2, $3) }
    $1 == "rename" && !temp($3) { named($3, ($2 in alias) ? alias[$2] : $2) }
    END {
      if (count > 0 && dirSyncAt < lastName)
        bad("the directory was not synced after the last name (call " lastName ")")
      print count + 0, syncfs + 0, filesyncs + 0, dirsyncs + 0
    }' "$log")
}

# The Sysop run makes four display files, then makes them again under a new BBS name
# (each replacing its old file), then runs once more with nothing changed. A new file
# is first tried without a name; where the system refuses that (the shim refuses as
# bindfs does), it is written under its temporary name and renamed in. Unnamed files
# wait for one syncfs of the area; named ones are each synced before their rename.
for form in unnamed named; do
  dir="$scratch/new-$form"
  make_tree "$dir"
  display=$(realpath "$dir/display")
  for pass in new replaced again; do
    name="New Files BBS"
    [[ $pass == new ]] || name="Replaced Files BBS"
    printf '%s\r\n%s\r\n%s\r\n' "$(realpath "$dir/bbs")" "$display" "$name" >"$dir/PNLWRT.CFG"
    log="$scratch/$form-$pass.log"
    env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH="$display" PW_FAIL_LOG="$log")
    [[ $form == named ]] && env_args+=(PW_FAIL_UNNAMED=EOPNOTSUPP)
    run_program "$dir" "5y "
    [[ $status == 0 ]] || fault "$form, $pass: the run ended with status $status"
    check_order "$log" "$display" "$form, $pass"
    read -r named syncfs filesyncs dirsyncs <<<"$order"
    echo "$form, $pass files: $named named, $syncfs syncfs, $filesyncs file syncs, $dirsyncs directory syncs"
    if [[ $pass == again ]]; then
      ((named + syncfs + filesyncs + dirsyncs == 0)) || fault "$form, again: files up to date were written or synced"
      continue
    fi
    ((named == 4)) || fault "$form, $pass: $named files took their names, not 4"
    # Files written without a name wait for the area's flush; on a file system without
    # them (overlayfs before Linux 6.6, or the shim's refusal) each is synced alone.
    if grep -qF "write $display/(unnamed#" "$log"; then
      ((syncfs == 1 && dirsyncs == 1 && filesyncs == 0)) ||
        fault "$form, $pass: not one flush and one directory sync for the area"
    else
      [[ $form == named ]] || echo "$form, $pass: this file system has no unnamed files"
      ((filesyncs == 4 && syncfs == 0)) || fault "$form, $pass: the named files were not each synced"
    fi
  done
  tried=$(grep -cE "^open $display \(unnamed#[0-9]+\)$" "$scratch/$form-new.log" || true)
  renamed=$(grep -cE "^rename $display/SOP[^ ]+\.pwtmp $display/SOP[^ ]+$" "$scratch/$form-new.log" || true)
  linked=$(grep -cE "^link $display/SOP[^ ]+ " "$scratch/$form-new.log" || true)
  echo "new files, $form: $tried made without a name first, $linked linked in, $renamed renamed in"
  ((tried == 4)) || fault "$form: $tried of 4 new files were first tried without a name"
  if [[ $form == named ]]; then
    ((renamed == 4 && linked == 0)) || fault "refused unnamed files: $renamed renamed in, $linked linked"
  else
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
# Where names cannot be exchanged, only a save before the look can be kept.
for case in fsync rename fsync-no-exchange; do
  at=${case%%-*}
  dir="$scratch/changed-$case"
  make_tree "$dir"
  bbs=$(realpath "$dir/bbs")
  printf '%s\r\n%s\r\n%s\r\n' "$bbs" "$(realpath "$dir/display")" "Changed Test BBS" >"$dir/PNLWRT.CFG"
  env_args=("${base_env[@]}" LD_PRELOAD="$SHIM" PW_FAIL_PATH="$bbs" PW_FAIL_CALL=$at PW_FAIL_NTH=1
    PW_FAIL_ERRNO=TOUCH PW_FAIL_TOUCH="$bbs/DAILYLMT.DAT" PW_FAIL_TOUCH_TEXT=$'30,7,70\r\r\n'
    PW_FAIL_TRACE="$scratch/changed-$case.trace")
  [[ $case == *-no-exchange ]] && env_args+=(PW_FAIL_EXCHANGE=EINVAL)
  run_program "$dir" " 5y "
  grep -qx injected "$scratch/changed-$case.trace" || fault "$case: the file was never changed during the cleaning"
  kept=no
  cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\r\n20,5,60\r\r\n30,7,70\r\r\n') && kept=yes
  [[ $kept == yes ]] || fault "$case: the newer DAILYLMT.DAT did not survive as it was saved"
  joined_screen "$dir.screen" | grep -qF "DAILYLMT.DAT changed while it was being cleaned; it was left as it is now." ||
    fault "$case: the change was not told"
  [[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "$case: DAILYLMT.NEW was left behind"
  # Read as it now stands: the doubled CRs give an empty level between the others, and
  # the new level 30 has its menus.
  [[ -e $dir/display/SOP30.CLR ]] || fault "$case: the level saved meanwhile was not read"
  echo "changed meanwhile, saved at the $case: newer content kept: $kept"
done

echo "faults: $fault_count"
((fault_count == 0))
