#!/usr/bin/env bash
# Makes the expected display files afresh with make_expected.py and checks that the
# committed ones in expected/ are the same files, byte for byte.
# Usage: expected_files_test.sh PYTHON
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python="${1:-python3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$python" "$here/make_expected.py" "$out"

made="$(cd "$out" && ls)"
kept="$(cd "$here/expected" && ls)"
if [[ "$made" != "$kept" ]]; then
  echo "the file names differ:"
  diff <(echo "$made") <(echo "$kept") || true
  exit 1
fi
differ=0
for name in $made; do
  if ! cmp -s "$out/$name" "$here/expected/$name"; then
    echo "$name differs:"
    cmp "$out/$name" "$here/expected/$name" || true
    differ=$((differ + 1))
  fi
done
count=$(echo "$made" | wc -l)
echo "$((count - differ)) of $count expected display files match their independent making"
((differ == 0))
