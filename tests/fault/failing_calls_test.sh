#!/usr/bin/env bash
# Failing calls: every open, read, write, fsync, close, rename, fchmod, fchown, link
# and syncfs that the program makes on DAILYLMT.DAT during its cleaning, and
# on one level's display files, is made to fail in turn (ENOSPC, EIO, EFBIG, EACCES, a
# short write on a filling disk). Each failure must reach the screen, leave the file as
# it was and leave no temporary file. A short write alone must be carried on and change
# nothing; so must a failed syncfs, after which each file is synced alone. With every
# syncfs failing, each display file's own sync is made to fail in turn: that file is
# told as not written and keeps its old content.
# Usage: failing_calls_test.sh PROGRAM SHIM SANITIZED (ON for a sanitizer build)
set -uo pipefail
PROGRAM=$1
SHIM=$2
source "$(dirname "$0")/common.sh"
shim_under_sanitizer "${3:-OFF}"
if [[ ${3:-OFF} == ON ]]; then
  probe="$scratch/probe"
  make_tree "$probe"
  env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH=bbs PW_FAIL_CALL=write PW_FAIL_NTH=1 PW_FAIL_ERRNO=EIO)
  run_program "$probe" ""
  if ! joined_screen "$probe.screen" | grep -qF "could not be cleaned and was left as it was: Input/output error"; then
    echo "skipped: the shim does not work under this sanitizer runtime:"
    cat "$probe.screen"
    exit 77
  fi
fi

points=0
silent=0
carried_on=0
synced_late=0
# The lock file's open (after the look at DAILYLMT.DAT), and the cleaning's call on the
# directory after its rename: the second fsync, of the directory the program holds.
lock_open="open #2 "
dir_sync="fsync #2 "

# on_screen DIR TEXT: the screen log holds TEXT (a line wrapped at 80 columns is joined).
on_screen() { joined_screen "$1.screen" | grep -qF "$2"; }

reason_of() {
  case $1 in
    ENOSPC | SHORT) echo "No space left on device" ;;
    EIO) echo "Input/output error" ;;
    EFBIG) echo "File too large" ;;
    EACCES) echo "Permission denied" ;;
  esac
}

# counts_of TRACE KIND: how many calls of KIND the clean run made.
count_of() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }

# One scenario: NAME, the shim's path filter, the keys, and a checker function called
# as CHECK DIR MODE after each run (MODE: the failure's errno name). The shim gets
# `scenario_env` too, and the calls tried are those of `scenario_kinds`.
all_kinds=(open read write fsync close rename fchmod fchown link syncfs)
scenario_env=()
scenario_kinds=("${all_kinds[@]}")
run_scenario() {
  local name=$1 filter=$2 keys=$3 check=$4
  local base="$scratch/$name-base"
  make_tree "$base"
  "setup_$name" "$base"
  # The reference: a run without failures, whose calls are counted.
  local ref="$scratch/$name-ref"
  cp -a "$base" "$ref"
  env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH="$filter" PW_FAIL_TRACE="$scratch/$name-calls"
    "${scenario_env[@]}")
  run_program "$ref" "$keys"
  [[ $status == 0 ]] || fault "$name: the run without failures ended with status $status"
  local kind n mode total first=$points
  for kind in "${scenario_kinds[@]}"; do
    total=$(count_of "$scratch/$name-calls" "$kind")
    local modes=(ENOSPC EIO EFBIG EACCES)
    [[ $kind == write ]] && modes+=(SHORT SHORTOK)
    for ((n = 1; n <= total; n++)); do
      for mode in "${modes[@]}"; do
        local dir="$scratch/$name-$kind-$n-$mode"
        cp -a "$base" "$dir"
        rm -f "$scratch/trace"
        env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH="$filter" PW_FAIL_CALL="$kind" PW_FAIL_NTH="$n"
          PW_FAIL_ERRNO="$mode" PW_FAIL_TRACE="$scratch/trace" "${scenario_env[@]}")
        run_program "$dir" "$keys"
        if ! grep -qx injected "$scratch/trace"; then
          fault "$name: $kind #$n ($mode) was never reached"
        elif [[ $mode == SHORTOK ]]; then
          carried_on=$((carried_on + 1))
          "$check" "$dir" "$ref" "" "$kind #$n short write"
        elif [[ $kind == syncfs ]]; then
          # It may fail for another file of the file system: each file is then asked.
          carried_on=$((carried_on + 1))
          "$check" "$dir" "$ref" "" "$kind #$n ($mode)"
        else
          points=$((points + 1))
          "$check" "$dir" "$ref" "$(reason_of "$mode")" "$kind #$n ($mode)"
        fi
        rm -rf "$dir" "$dir.screen"
      done
    done
  done
  echo "$name: $((points - first)) failure points ($(tr "\n" " " <"$scratch/$name-calls"))"
}

# The cleaning of DAILYLMT.DAT at start-up; the input ends at the menu.
setup_cleaning() { :; }
check_cleaning() {
  local dir=$1 ref=$2 reason=$3 point="cleaning: $4"
  local before="$scratch/cleaning-base/bbs/DAILYLMT.DAT" after="$dir/bbs/DAILYLMT.DAT"
  [[ -e $dir/bbs/DAILYLMT.NEW ]] && fault "$point: DAILYLMT.NEW left behind"
  if [[ -z $reason ]]; then
    cmp -s "$after" "$ref/bbs/DAILYLMT.DAT" || fault "$point: DAILYLMT.DAT is not the cleaned copy"
    grep -q "could not" "$dir.screen" && fault "$point: a failure was reported"
    return
  fi
  if on_screen "$dir" "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid." &&
    on_screen "$dir" ": $reason"; then
    # The directory itself could not be opened: nothing in it was touched.
    [[ $4 == "open #1 "* ]] || fault "$point: the BBS directory failed on another call"
    [[ $status == 1 ]] || fault "$point: the failure screen ended with status $status"
    cmp -s "$after" "$before" || fault "$point: DAILYLMT.DAT changed"
  elif on_screen "$dir" "PNLWRT.LCK to keep other copies out: $reason"; then
    # Only the lock file's open: the work goes on unlocked, and is done.
    [[ $4 == "$lock_open"* ]] || fault "$point: a lock failure reported for another call"
    cmp -s "$after" "$ref/bbs/DAILYLMT.DAT" || fault "$point: DAILYLMT.DAT is not the cleaned copy"
  elif on_screen "$dir" "DAILYLMT.DAT could not be cleaned and was left as it was: $reason"; then
    cmp -s "$after" "$before" || fault "$point: reported as left as it was, but DAILYLMT.DAT changed"
  elif on_screen "$dir" "DAILYLMT.DAT was cleaned, but not yet safely on disk: $reason"; then
    # Only the directory sync after the rename can fail this way: the cleaned copy is in place.
    [[ $4 == "$dir_sync"* ]] ||
      fault "$point: reported as cleaned though the failure came before the rename"
    cmp -s "$after" "$ref/bbs/DAILYLMT.DAT" || fault "$point: reported as cleaned, but it is not"
    synced_late=$((synced_late + 1))
  elif on_screen "$dir" "Your DAILYLMT.DAT file could not be read: $reason"; then
    [[ $status == 1 ]] || fault "$point: the read failure screen ended with status $status"
    cmp -s "$after" "$before" || cmp -s "$after" "$ref/bbs/DAILYLMT.DAT" ||
      fault "$point: DAILYLMT.DAT is neither its old nor its cleaned content"
  else
    silent=$((silent + 1))
    fault "$point: ended without reporting the failure"
  fi
}

# One level's display files, SOP10.CLR and SOP10.BBS, over old copies of both.
setup_display() {
  printf '10,5,60\r\n' >"$1/bbs/DAILYLMT.DAT"
  printf 'old colour file\r\n' >"$1/display/SOP10.CLR"
  printf 'old plain file\r\n' >"$1/display/SOP10.BBS"
}
# check_level_files NAME DIR REF REASON POINT: SOP10.CLR and SOP10.BBS after a run with a
# failure of REASON (empty: none). A file reported as not written must be as it was in
# the scenario's base (absent when it had none); the others must be new; a file not
# written makes the status 3, another failure told 2; a failure not told is a fault.
check_level_files() {
  local name=$1 dir=$2 ref=$3 reason=$4 point="$1: $5" file failed=0 unwritten=0
  local base="$scratch/$name-base/display"
  compgen -G "$dir/display/*.pwtmp" >/dev/null && fault "$point: a .pwtmp file left behind"
  if [[ -n $reason ]] && on_screen "$dir" "The path to your SF display files is invalid." &&
    on_screen "$dir" ": $reason"; then
    # The directory, opened at start-up, could not be: nothing in it was touched.
    [[ $5 == "open #1 "* ]] || fault "$point: the display directory failed on another call"
    [[ $status == 1 ]] || fault "$point: the failure screen ended with status $status"
    for file in SOP10.CLR SOP10.BBS; do
      if [[ -e $base/$file ]]; then
        cmp -s "$dir/display/$file" "$base/$file" || fault "$point: $file changed"
      else
        [[ -e $dir/display/$file ]] && fault "$point: $file was made"
      fi
    done
    return
  fi
  for file in SOP10.CLR SOP10.BBS; do
    if [[ -n $reason ]] && on_screen "$dir" "Could not write $file: $reason"; then
      failed=$((failed + 1))
      unwritten=$((unwritten + 1))
      if [[ -e $base/$file ]]; then
        cmp -s "$dir/display/$file" "$base/$file" ||
          fault "$point: $file was reported as not written, but it changed"
      elif [[ -e $dir/display/$file ]]; then
        fault "$point: $file was reported as not written, but it is there"
      fi
    else
      cmp -s "$dir/display/$file" "$ref/display/$file" || fault "$point: $file is not its new content"
    fi
  done
  if [[ -n $reason ]] && on_screen "$dir" "PNLWRT.LCK to keep other copies out: $reason"; then
    failed=$((failed + 1))
  fi
  if [[ -n $reason ]] && on_screen "$dir" "The display files were written, but not yet safely on disk: $reason"; then
    # Only the directory's sync after the names can fail this way: every file is new.
    ((failed == 0)) || fault "$point: told as not durable, but a file was not written"
    failed=$((failed + 1))
    display_late=$((display_late + 1))
  fi
  # A file not written is work left undone (3); another failure told is a warning (2).
  local want=0
  ((failed > 0)) && want=2
  ((unwritten > 0)) && want=3
  [[ $status == "$want" ]] || fault "$point: the run ended with status $status, not $want"
  if [[ -n $reason && $failed == 0 ]]; then
    silent=$((silent + 1))
    fault "$point: ended without reporting the failure"
  fi
}
check_display() { check_level_files display "$@"; }

# The same level's files made new, with no old ones: written without a name and linked
# in whole. A file that failed must not be there at all.
setup_newdisplay() { printf '10,5,60\r\n' >"$1/bbs/DAILYLMT.DAT"; }
check_newdisplay() { check_level_files newdisplay "$@"; }

display_late=0
run_scenario cleaning bbs "" check_cleaning
run_scenario display display "5y " check_display
run_scenario newdisplay display "5y " check_newdisplay
# Every syncfs fails: each file's own sync then tells which file failed.
setup_unsynced() { setup_display "$@"; }
check_unsynced() { check_level_files unsynced "$@"; }
scenario_env=(PW_FAIL_SYNCFS=EIO)
scenario_kinds=(fsync)
run_scenario unsynced display "5y " check_unsynced

echo "failure points tried: $points, ended silently: $silent, short writes and syncfs failures carried on: $carried_on"
echo "display directory sync failures after the names, reported as written but not durable: $display_late"
echo "directory sync failures after the rename, reported as cleaned but not durable: $synced_late"
echo "faults: $fault_count"
((fault_count == 0))
