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
"$here/../same_files.sh" "$out" "$here/expected" "expected display files match their independent making"
