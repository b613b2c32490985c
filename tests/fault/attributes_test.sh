#!/usr/bin/env bash
# ACL entries and extended attributes survive a replacement: DAILYLMT.DAT and
# SFDOOR.MNU, cleaned, and an old display file, written again, keep the ACL entry
# and the user attribute they had. Where one cannot be set on the new file (the
# failing-call shim refuses fsetxattr), the file is replaced all the same and the
# screen says so; where the file system has none (the shim says so for every call),
# nothing is told. The rest is skipped where the file system has no ACLs or setfacl
# is missing.
# Usage: attributes_test.sh PROGRAM SHIM SANITIZED
set -uo pipefail
PROGRAM=$(realpath "$1")
SHIM=$(realpath "$2")
source "$(dirname "$0")/common.sh"
shim_under_sanitizer "${3:-OFF}"
# A file system without extended attributes (the shim fails every call on them with
# ENOTSUP) has none to lose: files are replaced and nothing is told.
dir="$scratch/none"
make_tree "$dir"
printf 'old\r\n' >"$dir/display/SOP10.CLR"
env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH= PW_FAIL_XATTRS=ENOTSUP)
run_program "$dir" " 5y 7"
env_args=()
[[ $status == 0 ]] || fault "no attributes: the run ended with status $status, not 0"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\n20,5,60\r\n') || fault "no attributes: DAILYLMT.DAT was not cleaned"
grep -q "Read the news" "$dir/display/SOP10.CLR" || fault "no attributes: SOP10.CLR was not written again"
joined_screen "$dir.screen" | grep -q "could not be kept" && fault "no attributes: a loss was told"
if ((fault_count > 0)); then cat "$dir.screen"; fi

if ! command -v setfacl >/dev/null || ! command -v getfacl >/dev/null; then
  echo "skipped: setfacl or getfacl is missing (Debian's acl package)"
  ((fault_count == 0)) || exit 1
  exit 77
fi
probe="$scratch/probe"
touch "$probe"
if ! setfacl -m u:1234:r "$probe" 2>/dev/null ||
  ! python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.pw", b"kept")' "$probe" 2>/dev/null; then
  echo "skipped: the file system of $scratch has no ACLs or no user attributes"
  ((fault_count == 0)) || exit 1
  exit 77
fi

files=(bbs/DAILYLMT.DAT bbs/SFDOOR.MNU display/SOP10.CLR)
# prepare DIR: the tree, an old display file, and the ACL entry and attribute on each.
prepare() {
  make_tree "$1"
  printf 'old\r\n' >"$1/display/SOP10.CLR"
  local f
  for f in "${files[@]}"; do
    setfacl -m u:1234:r "$1/$f"
    python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.pw", b"kept")' "$1/$f"
  done
}
has_acl() { getfacl -c "$1" 2>/dev/null | grep -qx 'user:1234:r--'; }
has_attribute() { python3 -c 'import os, sys; sys.exit(os.getxattr(sys.argv[1], "user.pw") != b"kept")' "$1" 2>/dev/null; }

dir="$scratch/kept"
prepare "$dir"
run_program "$dir" " 1y 5y 7"
[[ $status == 0 ]] || fault "the run ended with status $status, not 0"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\n20,5,60\r\n') || fault "DAILYLMT.DAT was not cleaned"
grep -q "Trade Wars" "$dir/display/SOP10.CLR" 2>/dev/null && fault "SOP10.CLR holds the doors"
grep -q "Read the news" "$dir/display/SOP10.CLR" || fault "SOP10.CLR was not written again"
for f in "${files[@]}"; do
  has_acl "$dir/$f" || fault "$f lost its ACL entry: $(getfacl -c "$dir/$f" 2>&1 | tr '\n' ' ')"
  has_attribute "$dir/$f" || fault "$f lost its user attribute"
done

# An attribute that cannot be set: every file is still replaced, and each is told.
dir="$scratch/refused"
prepare "$dir"
env_args=(LD_PRELOAD="$SHIM" PW_FAIL_PATH= PW_FAIL_CALL=fsetxattr PW_FAIL_NTH=1 PW_FAIL_ERRNO=EACCES)
run_program "$dir" " 7"
[[ $status == 2 ]] || fault "refused: the run ended with status $status, not 2"
cmp -s "$dir/bbs/DAILYLMT.DAT" <(printf '10,5,60\r\n20,5,60\r\n') || fault "refused: DAILYLMT.DAT was not cleaned"
joined_screen "$dir.screen" | grep -qE "DAILYLMT.DAT was cleaned, but its (ACL entries|attribute user.pw) could not be kept: Permission denied" ||
  fault "refused: the attribute not kept was not told"
if ((fault_count > 0)); then cat "$dir.screen"; fi

echo "faults: $fault_count"
((fault_count == 0))
