#!/usr/bin/env bash
# Makes the writer's golden display files afresh with display/make_golden.py and checks
# that the committed ones beside it are the same files, byte for byte.
# Usage: golden_files_test.sh PYTHON
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python="${1:-python3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

(cd "$out" && "$python" "$here/display/make_golden.py")
"$here/../same_files.sh" "$out" "$here/display" "golden display files match their script" make_golden.py
