# Helpers shared by the fault and hostile-input scripts: a scratch BBS tree, the
# program's run with its screen kept, and checks that print what went wrong.
# Sourced by the scripts; expects PROGRAM to be set.

fault_count=0

# A fresh directory removed when the script ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pw-fault.XXXXXX")
chmod 755 "$scratch"
cleanup_scratch() { rm -rf "$scratch"; }
trap cleanup_scratch EXIT

# make_tree DIR: PNLWRT.CFG, bbs/ with DAILYLMT.DAT and the four command menus and
# SFDOOR.MNU, an empty display/.
make_tree() {
  local dir=$1
  mkdir -p "$dir/bbs" "$dir/display"
  printf 'bbs\r\ndisplay\r\nFault Test BBS\r\n' >"$dir/PNLWRT.CFG"
  printf '10,5,60\r\r\n20,5,60\r\r\n' >"$dir/bbs/DAILYLMT.DAT"
  local menu
  for menu in SFMAIN SFMSG SFFILE SFSYSOP; do
    printf 'A,Read the news,X,10,Y\r\nB,Chat with the sysop,X,20,Y\r\nC,Leave a comment,X,10,Y\r\n' \
      >"$dir/bbs/$menu.MNU"
  done
  printf 'Trade Wars,S=10\r\r\nLegend of the Red Dragon,S=20\r\r\n' >"$dir/bbs/SFDOOR.MNU"
}

# Each run of a program has a deadline of its own, far below the whole test's limit, so
# a run that hangs is stopped at once and named. A run of these small trees takes well
# under a second; PW_RUN_DEADLINE widens it for a slow build.
run_deadline=${PW_RUN_DEADLINE:-30}
# What the test prints goes here even from a run whose output is kept in a file.
exec {pw_report}>&1

# bounded CMD...: CMD, stopped when it passes the deadline (SIGTERM, SIGKILL 5 s later);
# its status, or 124 (137 when it had to be killed) with a line naming it. After one run
# has hung, later runs are not started (status 124): the test ends at once, its checks
# failing, rather than wait out every deadline.
bounded() {
  local started=$SECONDS result=0
  if [[ -e $scratch/.overdue ]]; then
    echo "DEADLINE: not run after the hang above: ${*:1:3}" >&$pw_report
    return 124
  fi
  timeout -k 5 "$run_deadline" "$@" || result=$?
  if ((SECONDS - started >= run_deadline)); then
    local command="$*"
    echo "DEADLINE: ${command:0:300} did not end within $run_deadline s (in $PWD)" >&$pw_report
    : >"$scratch/.overdue"
  fi
  return "$result"
}

# run_program DIR KEYS: runs the program in DIR with KEYS as its input; the screen log
# goes to DIR.screen, the exit status to $status. Extra environment via env_args.
env_args=()
run_program() {
  local dir=$1 keys=$2 started=$SECONDS
  status=0
  (cd "$dir" && printf '%s' "$keys" |
    bounded "${runner[@]}" env "${env_args[@]}" "$PROGRAM" >"$dir.screen" 2>&1) || status=$?
  if ((SECONDS - started >= run_deadline)); then
    fault "the run in ${dir##*/} with the keys \"$keys\" did not end within $run_deadline s"
  fi
}

# joined_screen FILE: the screen log as one line, its lines joined by a space and runs of
# spaces made one, so that a message broken between words onto two lines is found whole.
joined_screen() { tr '\n' ' ' <"$1" | tr -s ' '; }

# fault MESSAGE: records one failed check.
fault() {
  echo "FAULT: $*"
  fault_count=$((fault_count + 1))
}

# Files under DIR other than those matching the pattern, one per line.
stray_files() {
  local dir=$1 allowed=$2
  (cd "$dir" && find . -type f | sed 's|^\./||' | grep -Ev "$allowed" || true)
}

# Content and mode of every file under DIR, for before/after comparisons; the
# program's lock file (made at its first run, kept between runs) is not counted, nor
# the size of a directory, which its entries change.
snapshot() {
  (cd "$1" && find . ! -name PNLWRT.LCK \( -type d -printf '%p %y %m\n' -o -printf '%p %y %m %s\n' \) |
    sort && find . -type f ! -name PNLWRT.LCK -exec sha1sum {} + | sort -k2)
}

# shim_under_sanitizer SANITIZED: with ON (a sanitizer build), lets the shim load first.
# The sanitizer runtime wants to be first in the library list; the shim only passes
# calls on, so that check may be waived.
shim_under_sanitizer() {
  if [[ ${1:-OFF} == ON ]]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  fi
}
