#!/usr/bin/env bash
# Proves the doc checker catches what it is for: each case spoils one thing in a copy of
# the texts and the source (a program text the manual quotes, a message of the program
# the manual does not quote, a line end, a width, a byte, a version, the man page) and
# the checker must fail on it, naming the fault.
# Usage: check_docs_test.sh PYTHON REPO_ROOT VERSION
set -euo pipefail
python=${1:?usage: check_docs_test.sh PYTHON REPO_ROOT VERSION}
repo=$(cd "${2:?}" && pwd)
version=${3:?}
checker="$repo/tests/docs/check_docs.py"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/root"
  mkdir -p "$work/root"
  cp -R "$repo/src" "$repo/man" "$repo/packaging" "$repo/debian" "$work/root/"
  cp "$repo/PNLWRT.DOC" "$repo/WHATSNEW.TXT" "$repo/FILE_ID.DIZ" "$repo/README.md" "$work/root/"
}

# Replaces the text $2 by $3 in every file under $1 that holds it (byte for byte).
replace_in() {
  local where=$1 from=$2 to=$3 file found=0
  while IFS= read -r -d '' file; do
    FROM=$from TO=$to perl -0777 -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$file"
    found=1
  done < <(grep -rlZF -- "$from" "$where" || true)
  ((found)) || { echo "setup: \"$from\" not found under $where"; exit 1; }
}

passed=0
failed=0
# expect_failure NAME PATTERN: the checker must exit 1 and print PATTERN.
expect_failure() {
  local name=$1 pattern=$2 output status=0
  output=$("$python" "$checker" --root "$work/root" --version "${check_version:-$version}" 2>&1) ||
    status=$?
  if ((status == 1)) && grep -qF -- "$pattern" <<<"$output"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: status $status, expected \"$pattern\" in:"
    sed 's/^/     /' <<<"$output"
    failed=$((failed + 1))
  fi
}

fresh_copy
if "$python" "$checker" --root "$work/root" --version "$version" >"$work/baseline.txt" 2>&1; then
  echo "ok   the unchanged copy passes"
  passed=$((passed + 1))
else
  echo "FAIL the unchanged copy does not pass:"
  sed 's/^/     /' "$work/baseline.txt"
  failed=$((failed + 1))
fi

# A failure screen's wording changes in the program but not in the manual.
fresh_copy
replace_in "$work/root/src" "Your BBS Name wasn't found in the PNLWRT.CFG file." \
  "Your BBS name wasn't found in the PNLWRT.CFG file."
expect_failure "a failure screen's first line drifts" "Your BBS Name wasn't found"

# A warning built from pieces: one piece changes.
fresh_copy
replace_in "$work/root/src" " more records were ignored." " more records were skipped."
expect_failure "a piece of a composed warning drifts" "records were ignored"

# The manual quotes a text the program does not have.
fresh_copy
replace_in "$work/root/PNLWRT.DOC" "    | Press any key to continue....." \
  "    | Press Enter to continue....."
expect_failure "the manual quotes words the program lacks" "Press Enter to continue"

# The other way: a message the program gains, or one the manual stops quoting.
fresh_copy
replace_in "$work/root/src" \
  '      return "DAILYLMT.DAT holds no security level: no menus can be made from it.";' \
  '      return "DAILYLMT.DAT holds no security level: no menus can be made from it.";
    case NoticeKind::kLevelFileOlder:
      return "DAILYLMT.DAT is older than " + notice.file + "; check it.";'
expect_failure "a new warning the manual does not quote" \
  "\"DAILYLMT.DAT is older than <...>; check it.\" is not quoted in PNLWRT.DOC"

fresh_copy
replace_in "$work/root/src/app/messages.h" "namespace pw {" 'namespace pw {
inline constexpr std::string_view kFullDirectoryLine = "The display directory is full.";'
expect_failure "a new line of a failure screen the manual does not quote" \
  "app/messages.h:kFullDirectoryLine: \"The display directory is full.\" is not quoted"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" \
  $'    | DAILYLMT.DAT holds no security level: no menus can be made from it.\r\n' ""
expect_failure "a warning the manual stops quoting" \
  "\"DAILYLMT.DAT holds no security level: no menus can be made from it.\" is not quoted"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" $'CONTENTS\r\n' $'CONTENTS\n'
expect_failure "a line of PNLWRT.DOC ends in LF alone" "not part of CR LF"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" $'CONTENTS\r\n' $'CONTENTS\rX\r\n'
expect_failure "a line of PNLWRT.DOC holds a CR alone" "not part of CR LF"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" $'CONTENTS\r\n' $'CONTENTS \r\n'
expect_failure "a line of PNLWRT.DOC ends in a blank" "line 5: trailing blank"

fresh_copy
printf 'no line end at the end' >>"$work/root/PNLWRT.DOC"
expect_failure "PNLWRT.DOC's last line has no CR LF" "last line does not end in CR LF"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" $'CONTENTS\r\n' "CONTENTS$(printf '%72s' x)"$'\r\n'
expect_failure "a line of PNLWRT.DOC is 80 columns wide" "80 columns, more than 79"

fresh_copy
replace_in "$work/root/PNLWRT.DOC" "CONTENTS" $'CONTENTS\t\xe9'
expect_failure "PNLWRT.DOC holds a tab" "byte 0x09 is not allowed"

# Past the box characters the manual may hold: 0xE0 on are letters and signs.
fresh_copy
replace_in "$work/root/PNLWRT.DOC" "CONTENTS" $'CONTENTS \xe0'
expect_failure "PNLWRT.DOC holds a byte past the box characters" "byte 0xE0 is not allowed"

fresh_copy
replace_in "$work/root/WHATSNEW.TXT" "Version" $'Version \x84'
expect_failure "WHATSNEW.TXT holds a byte beyond ASCII" "byte 0x84 is not allowed"

fresh_copy
printf 'line eleven\r\n' >>"$work/root/FILE_ID.DIZ"
expect_failure "FILE_ID.DIZ has 11 lines" "11 lines; at most 10"

fresh_copy
replace_in "$work/root/FILE_ID.DIZ" "Free software, MIT licence." "$(printf '%46s' 'Free software, MIT licence.')"
expect_failure "a line of FILE_ID.DIZ is 46 columns wide" "46 columns, more than 45"

fresh_copy
replace_in "$work/root/FILE_ID.DIZ" "MIT licence." $'MIT licence \xc4\xc4'
expect_failure "FILE_ID.DIZ holds a box character" "byte 0xC4 is not allowed"

fresh_copy
replace_in "$work/root/packaging/windows/PNLWRT.CFG" $'C:\\SF\r\n' $'C:\\SF\n'
expect_failure "the Windows sample PNLWRT.CFG ends a line in LF alone" "not part of CR LF"

fresh_copy
check_version=9.9.9 expect_failure "the texts state another version than the build" \
  "does not state version 9.9.9"

# The version is stated, but an older entry stands above it.
fresh_copy
replace_in "$work/root/WHATSNEW.TXT" $'Version '"$version" $'Version 0.9.0\r\n\r\nVersion '"$version"
expect_failure "WHATSNEW.TXT's newest entry is not first" "its first entry is 0.9.0"

fresh_copy
replace_in "$work/root/debian/changelog" "panelwright ($version-" "panelwright (0.0.1-"
expect_failure "the Debian changelog's newest entry is for another version" \
  "debian/changelog: does not state version $version"

fresh_copy
replace_in "$work/root/src/app/command_line.cpp" "--check" "--verify"
expect_failure "an option the documents do not explain" "option --verify is not explained"

fresh_copy
replace_in "$work/root/man/pwview.1" "\-\-html" "\-\-page"
expect_failure "a pwview option left out of its man page" \
  "man/pwview.1: pwview's option --html is not explained"

if command -v groff >/dev/null; then
  fresh_copy
  printf '.XY unknown macro\n' >>"$work/root/man/panelwright.1"
  expect_failure "the man page draws a groff warning" "XY"
else
  echo "skip the man page check: groff is not installed"
fi

echo "$passed passed, $failed failed"
((failed == 0))
