#!/usr/bin/env bash
# Makes the writer's golden display files afresh with display/make_golden.py and checks
# that the committed ones beside it are the same files, byte for byte.
# Usage: golden_files_test.sh PYTHON
set -euo pipefail
here="$(cd "$(dirname "$0")/display" && pwd)"
python="${1:-python3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

(cd "$out" && "$python" "$here/make_golden.py")

made="$(cd "$out" && ls)"
kept="$(cd "$here" && ls | grep -v '^make_golden\.py$')"
if [[ "$made" != "$kept" ]]; then
  echo "the file names differ (made, then committed):"
  diff <(echo "$made") <(echo "$kept") || true
  exit 1
fi
differ=0
for name in $made; do
  if ! cmp -s "$out/$name" "$here/$name"; then
    echo "$name differs from what make_golden.py makes:"
    cmp "$out/$name" "$here/$name" || true
    differ=$((differ + 1))
  fi
done
count=$(echo "$made" | wc -l)
echo "$((count - differ)) of $count golden display files match their script"
((differ == 0))
