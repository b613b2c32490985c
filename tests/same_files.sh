#!/usr/bin/env bash
# Checks that the files a script made are the committed ones, byte for byte: the same
# names and the same bytes. Prints what differs and a count.
# Usage: same_files.sh MADE_DIR KEPT_DIR WHAT [NAME_TO_LEAVE_OUT]
#   WHAT ends the count line, as in "50 of 50 <expected files match their making>".
set -euo pipefail
made_dir=$1 kept_dir=$2 what=$3 left_out=${4:-}

made="$(cd "$made_dir" && ls)"
kept="$(cd "$kept_dir" && ls | { grep -vxF "$left_out" || true; })"
if [[ "$made" != "$kept" ]]; then
  echo "the file names differ (made, then committed):"
  diff <(echo "$made") <(echo "$kept") || true
  exit 1
fi
differ=0
for name in $made; do
  if ! cmp -s "$made_dir/$name" "$kept_dir/$name"; then
    echo "$name differs:"
    cmp "$made_dir/$name" "$kept_dir/$name" || true
    differ=$((differ + 1))
  fi
done
count=$(echo "$made" | wc -l)
echo "$((count - differ)) of $count $what"
((differ == 0))
