#!/usr/bin/env bash
# The README's two commands on a fresh minimal Debian 12: debootstrap makes the root,
# build-essential is added, a clone of this repository's committed HEAD goes in, and
# `printf '5y 7' | make demo` and `make test` run there as written. Both must end with
# status 0, and the demo must have written its Sysop display files. Prints how long each
# step took. Status 77 (skipped, with the reason) where the root cannot be made: not
# root, no debootstrap, the Debian mirror out of reach, or debootstrap failing.
# The mounts live in a mount namespace of the script's own where unshare allows one,
# and are undone on every way out.
# env: PW_DEBIAN_MIRROR  the mirror (default: the one apt uses here)
#      PW_FRESHROOT_DIR  where the root is made (default /var/tmp)
#      PW_FRESHROOT_KEEP=1 keeps the root and the logs afterwards
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
suite=bookworm

skip() {
  echo "skipped: $*"
  exit 77
}
now() { date +%s; }
took() { echo "$(($(now) - $1)) s"; }

# The Debian mirror apt uses here for $suite: the first enabled one in sources.list,
# then in sources.list.d (one-line .list and deb822 .sources files, in apt's order).
debian_mirror() {
  local f uri=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
    [[ -f $f ]] || continue
    case $f in
      *.list)
        uri=$(awk -v suite="$suite" '$1 == "deb" {
          i = 2
          if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
          if ($(i + 1) == suite) { print $i; exit }
        }' "$f")
        ;;
      *.sources)
        uri=$(awk -v suite="$suite" 'BEGIN { RS = "" }
          {
            types = suites = uris = ""; enabled = "yes"
            n = split($0, line, "\n")
            for (k = 1; k <= n; k++) {
              if (line[k] ~ /^#/) continue
              split(line[k], kv, ":[ \t]*")
              key = tolower(kv[1]); value = substr(line[k], length(kv[1]) + 2)
              sub(/^[ \t]+/, "", value)
              if (key == "types") types = " " value " "
              else if (key == "suites") suites = " " value " "
              else if (key == "uris") uris = value
              else if (key == "enabled") enabled = tolower(value)
            }
            if (enabled != "no" && types ~ / deb / && suites ~ (" " suite " ")) {
              split(uris, u, /[ \t]+/); print u[1]; exit
            }
          }' "$f")
        ;;
    esac
    [[ -n $uri ]] && break
  done
  uri=${uri:-http://deb.debian.org/debian}
  echo "${uri%/}"
}

if [[ -z ${PW_FRESHROOT_BASE:-} ]]; then
  ((EUID == 0)) || skip "making a Debian root with debootstrap needs root"
  command -v debootstrap >/dev/null || skip "debootstrap is not installed"
  command -v git >/dev/null || skip "git is not installed"
  head=$(git -C "$repo" rev-parse --verify -q HEAD) || skip "$repo is not a git clone with a commit"
  mirror=${PW_DEBIAN_MIRROR:-$(debian_mirror)}
  if command -v wget >/dev/null; then
    wget -q --spider --timeout=20 --tries=2 "$mirror/dists/$suite/Release" ||
      skip "the Debian mirror $mirror cannot be reached"
  fi
  base=$(mktemp -d "${PW_FRESHROOT_DIR:-/var/tmp}/pw-freshroot.XXXXXX")
  inner=""
  # Removed only when nothing is mounted under it any more: /dev is bound in there.
  remove_base() {
    if [[ -n $inner ]] && kill -0 "$inner" 2>/dev/null; then
      kill -TERM "$inner" 2>/dev/null || true
      wait "$inner" || true
    fi
    if [[ ${PW_FRESHROOT_KEEP:-} == 1 ]]; then
      echo "kept: $base"
    elif grep -qF " $base/" /proc/self/mountinfo; then
      echo "not removed, something is still mounted under it: $base"
    else
      rm -rf --one-file-system "$base" 2>/dev/null || { sleep 1; rm -rf --one-file-system "$base"; }
    fi
  }
  trap remove_base EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export PW_FRESHROOT_BASE=$base PW_FRESHROOT_MIRROR=$mirror PW_FRESHROOT_HEAD=$head
  namespace=()
  unshare -m --propagation private true 2>/dev/null && namespace=(unshare -m --propagation private)
  "${namespace[@]}" bash "$0" &
  inner=$!
  status=0
  wait "$inner" || status=$?
  inner=""
  exit "$status"
fi

# From here on: the root is made, used and unmounted (in the script's own mount
# namespace when there is one).
base=$PW_FRESHROOT_BASE
mirror=$PW_FRESHROOT_MIRROR
root=$base/root
mkdir -p "$root"
job=""
# run COMMAND...: in the background and waited for, so that a signal to this script is
# acted on at once, not when the command ends.
run() {
  "$@" &
  job=$!
  local status=0
  wait "$job" || status=$?
  job=""
  return "$status"
}
unmount_root() {
  local p
  if [[ -n $job ]]; then
    kill -TERM "$job" 2>/dev/null || true
    wait "$job" 2>/dev/null || true
  fi
  # Whatever still runs in the root (a test's tmux server, say) would keep it busy.
  local left _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=0
    for p in /proc/[0-9]*; do
      if [[ $(readlink "$p/root" 2>/dev/null) == "$root" ]]; then
        left=1
        kill -KILL "${p#/proc/}" 2>/dev/null || true
      fi
    done
    ((left)) || break
    sleep 0.5
  done
  if grep -qF " $root" /proc/self/mountinfo; then
    umount -R "$root" 2>/dev/null || umount -R -l "$root" || true
  fi
}
trap unmount_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# in_root COMMAND...: runs it in the root with the environment of a fresh login of root.
login=(/usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
in_root() { chroot "$root" "${login[@]}" "$@"; }
# show_log LOG: its last lines, after a failure.
show_log() {
  echo "--- last lines of $(basename "$1"):"
  tail -n 60 "$1"
}

start=$(now)
echo "making a minimal Debian 12 root with debootstrap from $mirror"
if ! run debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$base/debootstrap.log" 2>&1; then
  show_log "$base/debootstrap.log"
  skip "debootstrap could not make the root"
fi
debootstrap_time=$(took "$start")
# The root is a mount point of its own, so that unshare's change of propagation on
# "/" works in there too (the disk-full test uses a mount namespace).
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

install_build_essential() {
  in_root apt-get update -qq &&
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends build-essential
}
step=$(now)
if ! run install_build_essential </dev/null >"$base/build-essential.log" 2>&1; then
  show_log "$base/build-essential.log"
  skip "build-essential could not be installed in the root"
fi
echo "root made in $(took "$start") (debootstrap $debootstrap_time, build-essential $(took "$step"))"

git clone -q --no-hardlinks "$repo" "$root/root/panelwright"
git -C "$root/root/panelwright" checkout -q --detach "$PW_FRESHROOT_HEAD"
echo "cloned $(git -C "$root/root/panelwright" log -1 --format='%h %s')"

failed=0
# readme_command LOG TEXT: runs the README's command TEXT in the clone.
readme_command() {
  local log=$base/$1 text=$2 step status=0
  step=$(now)
  run timeout --kill-after=30 1500 chroot "$root" "${login[@]}" \
    bash -c "cd /root/panelwright && $text" </dev/null >"$log" 2>&1 || status=$?
  echo "\"$text\": status $status after $(took "$step")"
  # What the package check said, and the command's last words.
  grep -E "needs these Debian packages|^Installing them|^apt-get could not|^Install them" "$log" | sed 's/^/  /' || true
  if ((status != 0)); then
    failed=1
    show_log "$log"
  fi
  return 0
}

readme_command demo.log "printf '5y 7' | make demo"
grep -E "^Display files written" "$base/demo.log" | sed 's/^/  /' || true
# The Sysop files of every level of the demo's DAILYLMT.DAT, in the demo's scratch copy.
display=$root/root/panelwright/scratch/demo/display
if [[ ! -d $display ]]; then
  failed=1
  echo "FAULT: the demo made no scratch copy"
else
  levels=$(cut -d, -f1 "$root/root/panelwright/examples/demo-bbs/bbs/DAILYLMT.DAT" | tr -d '\r')
  found=0
  for level in $levels; do
    for ext in CLR BBS; do
      if [[ -s $display/SOP$level.$ext ]]; then
        found=$((found + 1))
      else
        failed=1
        echo "FAULT: the demo did not write SOP$level.$ext"
      fi
    done
  done
  echo "  Sysop display files found: $found in ${display#"$root"}"
fi

readme_command test.log "make test"
grep -E "tests passed|tests failed" "$base/test.log" | sed 's/^/  /' || true
# A missing tool makes the end-to-end tests go unbuilt and the fault tests skip, and
# the run still ends with status 0: so those must all be there and none skipped.
# (Unit tests may skip: some cannot run as root.)
real_program_tests() {
  in_root ctest --test-dir /root/panelwright/build/dev -N -L "$1" 2>/dev/null |
    sed -nE 's/^ *Test +#[0-9]+: ([^ ]+).*/\1/p'
}
if [[ -d $root/root/panelwright/build/dev ]]; then
  for label in e2e fault hostile; do
    [[ -n $(real_program_tests "$label") ]] || { failed=1; echo "FAULT: no test labelled $label was built"; }
  done
  skipped=$(sed -n '/The following tests did not run/,$p' "$base/test.log" | sed -nE 's/^\s*[0-9]+ - ([^ ]+) .*/\1/p')
  for name in $(real_program_tests 'e2e|fault|hostile'); do
    if grep -qxF "$name" <<<"$skipped"; then
      failed=1
      echo "FAULT: $name was skipped in the fresh root:"
      in_root ctest --test-dir /root/panelwright/build/dev -R "^$name\$" -V 2>&1 | grep -iE "skip" | head -3
    fi
  done
fi

echo "fresh-root test: $(took "$start") in all"
if ((failed)); then
  echo "FAILED: the README's commands do not work on a fresh Debian 12"
  exit 1
fi
echo "passed: the README's commands work on a fresh Debian 12"
