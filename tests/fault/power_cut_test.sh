#!/usr/bin/env bash
# A power cut just after a run: on an XFS file system in a loop file, a run of all five
# areas, then a new BBS name and doubled CRs put back into DAILYLMT.DAT and SFDOOR.MNU,
# a second run, and at once a shutdown of the file system, which loses every write not
# yet on the disk; then it is mounted again. XFS puts a renamed file's name on the disk
# before its bytes unless they were synced, so a file put in place unsynced comes back
# empty. Every display file and both cleaned BBS files must be old or new, never empty
# or half; and since the run had ended before the cut, all of them new. Then the
# start-up alone is cut short: DAILYLMT.DAT must be the cleaned file. Two cuts: one
# that writes the file system's log first (names and sizes kept, unsynced data lost)
# and one that does not (what was not synced is lost whole).
# Needs root, a loop device and XFS in the kernel; skips and says why without them.
# The test runs in a mount namespace of its own, where the XFS file system is mounted:
# a namespace another program makes meanwhile (a browser's sandbox, another test's
# unshare) copies every mount it sees, and a copy of this one would keep the shut-down
# file system alive after its unmount here, so that mounting the image again handed the
# same shut-down file system back (every file an input/output error).
# Each image is bound to a loop device of its own for the whole cut and let go only at
# the end: a device that mount binds and the system releases on its own at unmount may
# still be held (by a scan of the device, say) when the image is mounted again, which
# on a loaded machine failed the mount or handed the old device over half let go.
# What fails in the machine rather than in the program (binding, mounting, unmounting)
# is told with the system's words and skips the test.
# Usage: power_cut_test.sh PROGRAM
set -uo pipefail
PROGRAM=$(realpath "$1")
if [[ $(id -u) == 0 && -z ${PW_POWER_CUT_OWN_MOUNTS:-} ]] && command -v unshare >/dev/null; then
  PW_POWER_CUT_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$PROGRAM"
fi
source "$(dirname "$0")/common.sh"
runner=()

# A fault found before the machine failed is still a failure.
skip() {
  echo "skipped: $*"
  ((fault_count == 0)) || { echo "faults: $fault_count"; exit 1; }
  exit 77
}
[[ $(id -u) == 0 ]] || skip "mounting a file system needs root"
[[ -n ${PW_POWER_CUT_OWN_MOUNTS:-} ]] || skip "unshare not found: no mount namespace of its own (util-linux)"
for tool in mkfs.xfs xfs_io mount umount losetup; do
  command -v "$tool" >/dev/null || skip "$tool not found (xfsprogs, mount)"
done
[[ -e /dev/loop-control ]] || skip "no loop devices (/dev/loop-control is missing)"

mnt="$scratch/mnt"
mkdir "$mnt"
device=""
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  [[ -n $device ]] && losetup -d "$device"
  cleanup_scratch
}
trap cleanup EXIT

# bind IMAGE: a loop device of its own for IMAGE in $device. Two tests binding at once
# may be offered the same free device; the loser tries again.
bind() {
  local try
  for try in 1 2 3 4 5; do
    device=$(losetup --find --show "$1" 2>"$scratch/losetup.err") && return
    device=""
    sleep 0.5
  done
  skip "no loop device could be bound to the image: $(cat "$scratch/losetup.err")"
}
# mount_image WHEN / unmount_image WHEN: the file system on $device at $mnt. A device
# held for a moment by someone else (a scan after the shutdown) is waited for.
mount_image() {
  timeout 60 mount -t xfs "$device" "$mnt" 2>"$scratch/mount.err" ||
    skip "$1: the file system could not be mounted: $(cat "$scratch/mount.err")"
  # A file system still alive elsewhere comes back as it was: shut down.
  ls "$mnt" >/dev/null 2>"$scratch/mount.err" ||
    skip "$1: the file system came back shut down, still held elsewhere: $(cat "$scratch/mount.err")"
}
unmount_image() {
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    timeout 60 umount "$mnt" 2>"$scratch/umount.err" && return
    sleep 1
  done
  skip "$1: the file system could not be unmounted: $(cat "$scratch/umount.err")"
}

levels=(10 20 30 40 50 60)
# make_site DIR NAME: the fault tree with six levels and the BBS name NAME; its
# DAILYLMT.DAT and SFDOOR.MNU have doubled CRs, so every start and every Doors run
# cleans them.
make_site() {
  make_tree "$1"
  set_name "$1" "$2"
  printf '%s,5,60\r\r\n' "${levels[@]}" >"$1/bbs/DAILYLMT.DAT"
}
set_name() { printf 'bbs\r\ndisplay\r\n%s\r\n' "$2" >"$1/PNLWRT.CFG"; }
doubled_crs() {
  printf '%s,5,60\r\r\n' "${levels[@]}" >"$1/bbs/DAILYLMT.DAT"
  printf 'Trade Wars,S=10\r\r\nLegend of the Red Dragon,S=20\r\r\n' >"$1/bbs/SFDOOR.MNU"
}
all_areas="1y 2y 3y 4y 5y "

# The files the second run makes, from a run where nothing is cut.
ref="$scratch/ref"
make_site "$ref" "Before The Cut BBS"
run_program "$ref" "$all_areas"
set_name "$ref" "After The Cut BBS"
doubled_crs "$ref"
cp -a "$ref" "$scratch/old"
run_program "$ref" "$all_areas"
[[ $status == 0 ]] || fault "the reference run ended with status $status"
checked=(bbs/DAILYLMT.DAT bbs/SFDOOR.MNU)
for file in "$ref"/display/*.CLR "$ref"/display/*.BBS; do checked+=("display/${file##*/}"); done
((${#checked[@]} == 62)) || fault "the reference run made $((${#checked[@]} - 2)) display files, not 60"

for cut in "shutdown -f" "shutdown"; do
  # An image of its own for each cut: a loop device of the last one, still bound while
  # the system lets it go, would otherwise be taken again for a file made under the
  # same name (and perhaps the same inode), with the shut-down file system on it.
  image="$scratch/xfs-${cut// /-}.img"
  # XFS takes no less than 300 MiB; the file is sparse.
  truncate -s 320M "$image"
  mkfs.xfs -q -f "$image" || skip "mkfs.xfs could not make a file system"
  bind "$image"
  mount_image "$cut, first mount"
  site="$mnt/site"
  make_site "$site" "Before The Cut BBS"
  run_program "$site" "$all_areas"
  [[ $status == 0 ]] || fault "$cut: the first run ended with status $status"
  sync -f "$site"
  set_name "$site" "After The Cut BBS"
  doubled_crs "$site"
  sync -f "$site"
  run_program "$site" "$all_areas"
  # At once: whatever the run left for the system to write later is lost.
  xfs_io -x -c "$cut" "$mnt"
  [[ $status == 0 ]] || fault "$cut: the second run ended with status $status"
  unmount_image "$cut, after the run"
  mount_image "$cut, after the run"

  new=0 old=0 broken=()
  for file in "${checked[@]}"; do
    if cmp -s "$site/$file" "$ref/$file"; then
      new=$((new + 1))
    elif cmp -s "$site/$file" "$scratch/old/$file"; then
      old=$((old + 1))
    elif [[ ! -e $site/$file ]]; then
      broken+=("$file missing")
    else
      broken+=("$file $(stat -c %s "$site/$file") bytes")
    fi
  done
  echo "$cut: of ${#checked[@]} files $new new, $old old, ${#broken[@]} neither${broken:+ (${broken[*]:0:4} ...)}"
  ((${#broken[@]} == 0)) || fault "$cut: ${#broken[@]} files are neither old nor new"
  ((old == 0)) || fault "$cut: $old files are old though the run had ended before the cut"

  # The start-up alone, cut at once when the input ends at the menu: no area's flush
  # comes after the cleaning to carry DAILYLMT.DAT to the disk.
  doubled_crs "$site"
  sync -f "$site"
  run_program "$site" ""
  xfs_io -x -c "$cut" "$mnt"
  unmount_image "$cut, after the start-up"
  mount_image "$cut, after the start-up"
  cmp -s "$site/bbs/DAILYLMT.DAT" "$ref/bbs/DAILYLMT.DAT" ||
    fault "$cut: DAILYLMT.DAT cleaned at the start-up is not the cleaned file after the cut ($(stat -c %s "$site/bbs/DAILYLMT.DAT") bytes)"
  unmount_image "$cut, at the end"
  losetup -d "$device" || echo "$cut: the loop device $device could not be let go yet"
  device=""
done

echo "faults: $fault_count"
((fault_count == 0))
