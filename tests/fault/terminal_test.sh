#!/usr/bin/env bash
# Terminal settings: in a tmux pane, `stty -g` is taken before and after the program
# ends by Exit, by a failure screen, by SIGINT (Ctrl-C), SIGTERM and SIGHUP, and by the
# end of its input; they must be the same. While it runs, the settings must differ
# (raw mode), or the comparison would prove nothing.
# Usage: terminal_test.sh PROGRAM
set -uo pipefail
PROGRAM=$1
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 77
fi
source "$(dirname "$0")/common.sh"

socket="$scratch/tmux.sock"
tm() { tmux -S "$socket" "$@"; }
stop_tmux() {
  tm kill-server 2>/dev/null
  # The pane's shell may still be on its way out.
  cleanup_scratch 2>/dev/null || { sleep 0.5; cleanup_scratch; }
}
trap stop_tmux EXIT
tm -f /dev/null new-session -d -x 100 -y 30 "env -i PATH=$PATH TERM=tmux-256color HOME=$scratch HISTFILE=/dev/null bash --norc --noprofile" ||
  { echo "skipped: tmux could not start a session"; exit 77; }
tty=$(tm display-message -p '#{pane_tty}')

# wait_for CONDITION...: polls up to 10 s; false on timeout.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
settings_differ() { [[ $(stty -g -F "$tty" 2>/dev/null) != "$1" ]]; }

tried=0
changed=0
# run_case NAME TREE-SETUP STDIN ACTION WANT-STATUS
run_case() {
  local name=$1 setup=$2 input=$3 action=$4 want=$5
  local dir="$scratch/$name" out="$scratch/$name.out"
  make_tree "$dir"
  (cd "$dir" && eval "$setup")
  mkdir -p "$out"
  tm send-keys -l "cd '$dir'; stty -g > '$out/before'; sh -c 'echo \$\$ > \"$out/pid\"; exec \"$PROGRAM\"' $input; echo \$? > '$out/status'; stty -g > '$out/after'; touch '$out/done'"
  tm send-keys Enter
  wait_for test -s "$out/pid" || { fault "$name: the program did not start"; return; }
  local before
  wait_for test -s "$out/before" && before=$(<"$out/before")
  if [[ $action != none ]]; then
    wait_for settings_differ "$before" || fault "$name: the terminal never left its settings (no raw mode)"
    sleep 0.2  # the menu is up and waiting for a key
    case $action in
      exit) tm send-keys 7 ;;
      ctrl-c) tm send-keys C-c ;;
      *) kill "-$action" "$(<"$out/pid")" ;;
    esac
  fi
  wait_for test -e "$out/done" || { fault "$name: the program did not end"; return; }
  tried=$((tried + 1))
  local status
  status=$(<"$out/status")
  [[ $status == "$want" ]] || fault "$name: exit status $status, not $want"
  if [[ $(<"$out/before") != "$(<"$out/after")" ]]; then
    changed=$((changed + 1))
    fault "$name: stty -g before: $(<"$out/before"), after: $(<"$out/after")"
  fi
}

run_case exit "" "" exit 0
run_case failure-screen "rm PNLWRT.CFG" "" none 1
run_case sigint "" "" ctrl-c 130
run_case sigterm "" "" TERM 143
run_case sighup "" "" HUP 129
run_case end-of-input "" "< /dev/null" none 0

echo "terminal cases tried: $tried, settings not given back: $changed"
echo "faults: $fault_count"
((fault_count == 0))
