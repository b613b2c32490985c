#!/usr/bin/env bash
# Disk full: the display directory, then the BBS directory, on a small tmpfs that
# fills up during the run. Every display file that cannot be written is reported and
# the run goes on; every file that was there before stays whole; nothing temporary is
# left. The tmpfs is mounted in a mount namespace of this script's own, so it goes
# away with the script whatever happens.
# Usage: disk_full_test.sh PROGRAM
set -uo pipefail
PROGRAM=$1
if [[ -z ${PW_DISK_FULL_NAMESPACE:-} ]]; then
  if ((EUID != 0)); then
    echo "skipped: mounting a size-limited tmpfs needs root"
    exit 77
  fi
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "skipped: this machine gives no mount namespace (unshare -m failed)"
    exit 77
  fi
  exec unshare -m --propagation private env PW_DISK_FULL_NAMESPACE=1 bash "$0" "$@"
fi
source "$(dirname "$0")/common.sh"

mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  cleanup_scratch
}
trap unmount_all EXIT

# small_disk DIR KB: DIR becomes an empty tmpfs of KB kilobytes.
small_disk() {
  mkdir -p "$1"
  if ! mount -t tmpfs -o "size=${2}k" tmpfs "$1"; then
    echo "skipped: a tmpfs could not be mounted"
    exit 77
  fi
  mounted+=("$1")
}

# leave_free DIR BYTES: fills DIR's file system until about BYTES are left.
leave_free() {
  local avail
  avail=$(df --output=avail -B1 "$1" | tail -1)
  ((avail > $2)) && head -c $((avail - $2)) /dev/zero >"$1/filler"
}

levels=20
level_lines() {
  local i
  for ((i = 1; i <= levels; i++)); do printf '%d,5,60\r\n' $((i * 10)); done
}

# The display directory fills while the Sysop menus of 20 levels are written; the odd
# levels have old files, which a failed replacement must leave whole.
ref="$scratch/ref"
make_tree "$ref"
level_lines >"$ref/bbs/DAILYLMT.DAT"
run_program "$ref" "5y "
old="$scratch/old"
make_tree "$old"
level_lines >"$old/bbs/DAILYLMT.DAT"
sed -i '3s/.*/An Older Name\r/' "$old/PNLWRT.CFG"
run_program "$old" "5y "

work="$scratch/display-full"
make_tree "$work"
level_lines >"$work/bbs/DAILYLMT.DAT"
small_disk "$work/display" 256
for ((i = 1; i <= levels; i += 2)); do
  cp "$old/display/SOP$((i * 10)).CLR" "$old/display/SOP$((i * 10)).BBS" "$work/display/"
done
leave_free "$work/display" $((24 * 1024))
run_program "$work" "5y "

reported=0
written=0
damaged=0
screen=$(joined_screen "$work.screen")
for ((i = 1; i <= levels; i++)); do
  for ext in CLR BBS; do
    f=SOP$((i * 10)).$ext
    if [[ $screen == *"Could not write $f: No space left on device"* ]]; then
      reported=$((reported + 1))
      if [[ -e $old/display/$f ]] && ((i % 2 == 1)); then
        cmp -s "$work/display/$f" "$old/display/$f" || { damaged=$((damaged + 1)); fault "$f: the old file is not whole"; }
      else
        [[ ! -e $work/display/$f ]] || fault "$f: reported as not written, but it is there"
      fi
    elif cmp -s "$work/display/$f" "$ref/display/$f"; then
      written=$((written + 1))
    else
      damaged=$((damaged + 1))
      fault "$f: not reported, and not its complete new content"
    fi
  done
done
compgen -G "$work/display/*.pwtmp" >/dev/null && fault "a .pwtmp file was left behind"
((reported > 0)) || fault "the display disk never filled up"
[[ $screen == *"Now making Sysop Menu for security level: $((levels * 10))"* ]] ||
  fault "the run did not go on to the last level"
# Files that could not be written are work left undone: Exit is reached with status 3.
[[ $status == 3 ]] || fault "the run ended with status $status, not 3"
echo "display disk full: files reported: $reported, written: $written, files damaged: $damaged"

# The BBS directory is too full for a cleaned copy of DAILYLMT.DAT or SFDOOR.MNU.
work="$scratch/bbs-full"
small_disk "$work/bbs" 512
make_tree "$work"
perl -e 'binmode STDOUT; print "$_,5,60,a level line\r\r\n" for 1 .. 20;
  print "9999,0,0,0,filler\r\r\n" x 5000' >"$work/bbs/DAILYLMT.DAT"
perl -e 'binmode STDOUT; print "Door $_,S=10\r\r\n" for 1 .. 8000' >"$work/bbs/SFDOOR.MNU"
before=$(snapshot "$work/bbs")
leave_free "$work/bbs" $((32 * 1024))
run_program "$work" " 1y "
rm -f "$work/bbs/filler"
bbs_reported=0
for f in DAILYLMT.DAT SFDOOR.MNU; do
  if joined_screen "$work.screen" | grep -qF "$f could not be cleaned and was left as it was: No space left on device"; then
    bbs_reported=$((bbs_reported + 1))
  else
    fault "$f: the failed cleaning was not reported"
  fi
done
[[ $before == "$(snapshot "$work/bbs")" ]] || fault "the BBS directory changed (or a .NEW file was left)"
[[ -e $work/display/SFDR10.CLR ]] || fault "the Doors run did not go on after the failed cleaning"
echo "BBS disk full: cleanings reported: $bbs_reported of 2, BBS files changed: $([[ $before == "$(snapshot "$work/bbs")" ]] && echo 0 || echo some)"
echo "faults: $fault_count"
((fault_count == 0))
