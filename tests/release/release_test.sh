#!/usr/bin/env bash
# Release test: `make release` from the tree, then the packages checked as a sysop and a
# packager would meet them. The source and binary packages come from dpkg-buildpackage,
# the debug symbols belong to the program, the program is hardened and stripped; the
# .deb is unpacked with dpkg-deb -x (nothing is installed on this machine) and its
# program run on a copy of the installed demo BBS from another directory, for every
# area, its display files and screens compared byte for byte with the build tree's
# program; the tarball's program likewise; lintian on the whole upload (no error, no
# warning but the first upload's); the man page rendered by man -l; make install into a
# staging directory; the texts checked. The tarball holds each path once and no
# links, and unpacks with GNU tar and with libarchive; `make deb` in a fresh clone
# makes the Debian packages alone, needing no Windows tools. The Windows ZIPs: 8.3
# names inside and out, under 1 MB, stripped programs, the licence, and PNLWRT.EXE run
# under Wine.
# Usage: release_test.sh [BUILD_TREE_PROGRAM]   (default build/dev/panelwright)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
reference=${1:-build/dev/panelwright}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() {
  echo "ok   $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $1"
  shift
  for line in "$@"; do echo "     $line"; done
  failed=$((failed + 1))
}
# check NAME COMMAND...: passes when the command succeeds; shows its output when not.
check() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then
    pass "$name"
  else
    fail "$name" "$(head -c 3000 <<<"$output")"
  fi
}

echo "== make release"
if ! make release >"$work/release.log" 2>&1; then
  tail -40 "$work/release.log"
  echo "0 passed, 1 failed"
  exit 1
fi
pass "make release"
if [[ ! -x $reference ]]; then
  echo "== building the build tree's program for the comparison"
  make build >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
fi
reference=$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")

version=$(sed -n 's/^project(panelwright VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb=dist/panelwright_${version}-1_$arch.deb
dbgsym=dist/panelwright-dbgsym_${version}-1_$arch.deb
changes=dist/panelwright_${version}-1_$arch.changes
tarball=dist/panelwright-$version-linux-$(uname -m).tar.gz
check "the .deb and the tarball are named with version $version" test -f "$deb" -a -f "$tarball"
# LICENSE with CR LF line ends: the form of LICENSE.TXT in every archive.
sed 's/$/\r/' LICENSE >"$work/LICENSE.TXT"

echo "== the source package and the upload"
source_files=("panelwright_$version.orig.tar.gz" "panelwright_${version}-1.debian.tar.xz"
  "panelwright_${version}-1.dsc")
listed=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes" 2>/dev/null |
  sort | tr '\n' ' ')
wanted=$(printf '%s\n' "${source_files[@]}" "$(basename "$deb")" "$(basename "$dbgsym")" \
  "panelwright_${version}-1_$arch.buildinfo" | sort | tr '\n' ' ')
check "$(basename "$changes") lists the source package, the .deb and its debug symbols" \
  test "$listed" == "$wanted"
sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)/\1  \2/p' "$changes" \
  >"$work/upload.sums"
check "every file of the upload is in dist/ with the checksum the .changes gives" \
  bash -c "test -s '$work/upload.sums' && cd dist && sha256sum --quiet -c '$work/upload.sums'"
mkdir -p "$work/source"
check "the source package unpacks with dpkg-source" \
  dpkg-source --no-check -x "dist/panelwright_${version}-1.dsc" "$work/source/tree"
check "the unpacked source is the tree's debian/ and LICENSE" \
  bash -c "diff -r '$work/source/tree/debian' debian && cmp '$work/source/tree/LICENSE' LICENSE"

echo "== the Debian package"
installed=$work/deb
dpkg-deb -x "$deb" "$installed"
program=$installed/usr/bin/panelwright
doc=$installed/usr/share/doc/panelwright
expected_files=(
  usr/bin/panelwright
  usr/bin/pwview
  usr/share/man/man1/panelwright.1.gz
  usr/share/man/man1/pwview.1.gz
  usr/share/doc/panelwright/PNLWRT.DOC
  usr/share/doc/panelwright/README.md.gz
  usr/share/doc/panelwright/WHATSNEW.TXT
  usr/share/doc/panelwright/PNLWRT.CFG
  usr/share/doc/panelwright/copyright
  usr/share/doc/panelwright/changelog.Debian.gz
  usr/share/doc/panelwright/demo-bbs/PNLWRT.CFG
  usr/share/doc/panelwright/demo-bbs/bbs/DAILYLMT.DAT
)
missing=()
for f in "${expected_files[@]}"; do [[ -e $installed/$f ]] || missing+=("$f"); done
if ((${#missing[@]})); then fail "the .deb holds every file it should" "${missing[@]}"; else
  pass "the .deb holds every file it should"; fi
for f in PNLWRT.DOC WHATSNEW.TXT; do
  check "the .deb's $f is the tree's, byte for byte" cmp "$doc/$f" "$f"
done
check "the .deb's README.md.gz is the tree's README" bash -c "zcat '$doc/README.md.gz' | cmp - README.md"
check "the .deb's copyright is debian/copyright, with no separate licence file" \
  bash -c "cmp '$doc/copyright' debian/copyright && ! find '$installed' -iname 'LICENSE*' | grep -q ."
check "the .deb's sample PNLWRT.CFG is the tree's" cmp "$doc/PNLWRT.CFG" packaging/PNLWRT.CFG
check "the .deb's demo BBS is the tree's" \
  diff -r --exclude=.gitkeep "$doc/demo-bbs" examples/demo-bbs
depends=$(dpkg-deb -f "$deb" Depends)
check "the .deb depends on the C and C++ libraries ($depends)" \
  grep -q 'libc6 (>= [0-9.]*).*libstdc++6' <<<"$depends"
check "the .deb's dependencies resolve on this machine (apt-get -s)" \
  apt-get install -s "./$deb"
check "the installed program is stripped" \
  bash -c "! readelf -S '$program' | grep -q '\.symtab\|\.debug_'"
check "the installed program holds no path of the build tree" \
  bash -c "! grep -aqF '$root' '$program'"
# Debian's hardening flags: position-independent, relocations read-only and bound at
# start, the stack protector and the fortified calls in.
for p in "$program" "$installed/usr/bin/pwview"; do
  check "$(basename "$p") is hardened (PIE, RELRO, BIND_NOW, stack protector, fortified)" bash -c "
    readelf -h '$p' | grep -q 'Type: *DYN' &&
    readelf -lW '$p' | grep -q GNU_RELRO &&
    readelf -dW '$p' | grep -q 'FLAGS.*BIND_NOW' &&
    readelf --dyn-syms -W '$p' | grep -q __stack_chk_fail &&
    readelf --dyn-syms -W '$p' | grep -q '__[a-z]*_chk@'"
done
mkdir -p "$work/dbgsym"
dpkg-deb -x "$dbgsym" "$work/dbgsym" 2>/dev/null || true
build_id=$(readelf -n "$program" | sed -n 's/.*Build ID: *//p')
check "the debug symbols package holds the program's symbols (build ID $build_id)" \
  bash -c "readelf -S '$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug' |
    grep -q '\.debug_info'"

# What a first upload draws and nothing else: it closes no bug, there being no ITP.
allowed_warnings='initial-upload-closes-no-bugs'
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 "$changes" 2>&1) && status=0 || status=$?
  lintian_out=$(grep -v 'running with root privileges' <<<"$lintian_out" || true)
  bad=$(grep '^[EW]:' <<<"$lintian_out" | grep -vE ": ($allowed_warnings)( |$)" || true)
  if [[ -z $bad ]] && ((status != 0)); then bad="lintian ended with status $status: $lintian_out"; fi
  if [[ -z $bad ]]; then
    pass "lintian on the upload: no error, no warning but a first upload's"
    if [[ -n $lintian_out ]]; then sed 's/^/     /' <<<"$lintian_out"; fi
  else
    fail "lintian on the upload: no error, no warning but a first upload's" "$bad"
  fi
else
  fail "lintian is installed" "apt-get install lintian"
fi

page=$installed/usr/share/man/man1/panelwright.1.gz
if man_out=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err"); then
  sections=(NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO")
  absent=()
  for s in "${sections[@]}"; do grep -qx "$s" <<<"$man_out" || absent+=("$s"); done
  if ((${#absent[@]})) || [[ -s $work/man.err ]]; then
    fail "man -l renders the page with all its sections" "${absent[@]/#/no section }" \
      "$(cat "$work/man.err")"
  else
    pass "man -l renders the page with all its sections, no warnings"
  fi
else
  fail "man -l renders the page" "$(cat "$work/man.err")"
fi

# run_demo PROGRAM DIR KEYS: a fresh copy of the demo BBS in DIR, the program started
# there (so from another directory than its own) with KEYS on standard input; the
# screens go to DIR.screens and the status to DIR.status.
run_demo() {
  local program=$1 dir=$2 keys=$3 demo=$4 status=0
  rm -rf "$dir"
  cp -R "$demo" "$dir"
  rm -f "$dir/display/.gitkeep"
  (cd "$dir" && printf '%s' "$keys" | "$program" >"$dir.screens" 2>&1) || status=$?
  echo "$status" >"$dir.status"
}

# compare_runs NAME PROGRAM DEMO KEYS FILES [SCREENS]: the program and the build tree's
# program on the same keys; the same status 0 and display files, FILES files made (the
# demo's own art not counted), and
# the same screens unless SCREENS is "no".
compare_runs() {
  local name=$1 program=$2 demo=$3 keys=$4 files=$5 screens=${6:-yes} problems=()
  run_demo "$program" "$work/new" "$keys" "$demo"
  run_demo "$reference" "$work/ref" "$keys" examples/demo-bbs
  [[ $(<"$work/new.status") == 0 ]] || problems+=("status $(<"$work/new.status"), not 0")
  [[ $(<"$work/ref.status") == 0 ]] || problems+=("build tree's status $(<"$work/ref.status")")
  local made
  made=$(find "$work/new/display" -type f ! -name PNLWRT.LCK ! -name "*.ANS" | wc -l)
  ((made == files)) || problems+=("$made display files made, not $files")
  diff -r "$work/new/display" "$work/ref/display" >"$work/diff" 2>&1 ||
    problems+=("display files differ: $(head -5 "$work/diff")")
  if [[ $screens == yes ]] && ! cmp -s "$work/new.screens" "$work/ref.screens"; then
    problems+=("the screens differ: $(diff "$work/new.screens" "$work/ref.screens" | head -5)")
  fi
  cmp -s "$work/new/bbs/DAILYLMT.DAT" "$work/ref/bbs/DAILYLMT.DAT" ||
    problems+=("DAILYLMT.DAT differs after the run")
  if ((${#problems[@]})); then fail "$name" "${problems[@]}"; else pass "$name"; fi
}

echo "== the installed program on the installed demo BBS"
for area in 1 2 3 4 5; do
  compare_runs "keys '${area}y 7': the .deb's program writes what the build tree's does" \
    "$program" "$doc/demo-bbs" "${area}y 7" 10
done
compare_runs "keys '1y 2y 3y 4y 5y 7': all five areas in one session, alike" \
  "$program" "$doc/demo-bbs" "1y 2y 3y 4y 5y 7" 50

mkdir -p "$work/empty"
status=0
(cd "$work/empty" && "$program" </dev/null >"$work/empty.screens" 2>&1) || status=$?
if ((status == 1)) && grep -q "Your PNLWRT.CFG file is not setup correctly" "$work/empty.screens"; then
  pass "started where there is no PNLWRT.CFG, it looks nowhere else (status 1)"
else
  fail "started where there is no PNLWRT.CFG, it looks nowhere else" "status $status"
fi

echo "== the tarball"
# Each path once, every entry a file or a directory: a link, even a hard link to
# itself, stops libarchive's tools.
listing=$(tar -tvzf "$tarball")
check "the tarball holds each path once" \
  test -z "$(tar -tzf "$tarball" | sort | uniq -d)"
check "the tarball holds only files and directories, no links" \
  test -z "$(grep -v '^[-d]' <<<"$listing")"
mkdir -p "$work/tar" "$work/cmake-tar"
check "the tarball unpacks with GNU tar (status 0)" tar -xzf "$tarball" -C "$work/tar"
check "the tarball unpacks with libarchive, cmake -E tar xzf (status 0, nothing said)" bash -c "
  cd '$work/cmake-tar' && out=\$(cmake -E tar xzf '$root/$tarball' 2>&1) && test -z \"\$out\""
check "both unpack the same tree" diff -r "$work/tar" "$work/cmake-tar"
tar_root=$work/tar/panelwright-$version
# The .deb's copyright stands for the tarball's LICENSE.TXT; its changelog is Debian's.
(cd "$installed/usr" && find . -path ./share/doc/panelwright/copyright -prune -o \
  -path ./share/doc/panelwright/changelog.Debian.gz -prune -o -print | sed 's/\.gz$//' |
  sort) >"$work/deb.list"
(cd "$tar_root" && find . | sort) >"$work/tar.list"
check "the tarball holds the installed tree the .deb holds" \
  diff <(grep -vx ./share/doc/panelwright/LICENSE.TXT "$work/tar.list") "$work/deb.list"
check "the tarball's LICENSE.TXT is LICENSE with CR LF" \
  cmp "$tar_root/share/doc/panelwright/LICENSE.TXT" "$work/LICENSE.TXT"
compare_runs "keys '5y 7': the tarball's program writes what the build tree's does" \
  "$tar_root/bin/panelwright" "$tar_root/share/doc/panelwright/demo-bbs" "5y 7" 10

echo "== make install"
if make install PREFIX=/opt/pw DESTDIR="$work/destdir" >"$work/install.log" 2>&1; then
  (cd "$work/destdir/opt/pw" && find . | sort) >"$work/install.list"
  check "make install PREFIX=/opt/pw DESTDIR=...: the tree the tarball holds" \
    diff "$work/install.list" "$work/tar.list"
else
  fail "make install PREFIX=/opt/pw DESTDIR=..." "$(tail -20 "$work/install.log")"
fi

echo "== the texts"
check "PNLWRT.DOC, WHATSNEW.TXT, FILE_ID.DIZ, the samples, the man page" \
  python3 tests/docs/check_docs.py --root "$root" --version "$version"

echo "== make deb from a fresh clone"
# The Debian packages alone, with only what they need: no Wine, no MinGW, no i386.
deb_packages=$(tools/deps --list deb)
check "make deb installs no Wine, no MinGW, no foreign architecture ($deb_packages)" \
  bash -c "! grep -qiE 'wine|mingw|:' <<<'$deb_packages'"
if git clone -q "$root" "$work/clone" 2>"$work/clone.log" &&
  (cd "$work/clone" && make deb) >"$work/deb.log" 2>&1; then
  made=$(cd "$work/clone/dist" && ls | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "${source_files[@]}" "$(basename "$deb")" "$(basename "$dbgsym")" \
    "$(basename "$changes")" "panelwright_${version}-1_$arch.buildinfo" "SHA256SUMS-$version" |
    sort | tr '\n' ' ')
  check "make deb makes the Debian source and binary packages and nothing else" \
    test "$made" == "$wanted"
  check "make deb builds no Windows program" test ! -e "$work/clone/build/win32"
  check "make deb's .deb holds what make release's does" \
    diff <(dpkg-deb -c "$work/clone/$deb" | awk '{print $NF}') <(dpkg-deb -c "$deb" | awk '{print $NF}')
else
  fail "make deb from a fresh clone" "$(tail -30 "$work/clone.log" "$work/deb.log")"
fi

echo "== the Windows ZIPs"
zip_files="FILE_ID.DIZ LICENSE.TXT PNLWRT.CFG PNLWRT.DOC PNLWRT.EXE PWVIEW.EXE WHATSNEW.TXT"
# A DOS name: at most 8 capitals, digits or _ - before the dot, at most 3 after it.
dos_name='^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$'
declare -A objdump=([32]=i686-w64-mingw32-objdump [64]=x86_64-w64-mingw32-objdump)
for bits in 32 64; do
  zip_name=PW${version//./}W$bits.ZIP
  zip=dist/$zip_name
  if [[ ! -f $zip ]]; then
    fail "$zip was made" "make release made no $zip: $(cd dist && ls)"
    continue
  fi
  check "$zip_name is a DOS name" grep -qE "$dos_name" <<<"$zip_name"
  size=$(stat -c %s "$zip")
  check "$zip_name is under 1 MB ($size bytes)" test "$size" -lt 1000000
  listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  check "$zip_name holds $zip_files" test "$listed" == "$zip_files "
  long=$(unzip -Z1 "$zip" | grep -vE "$dos_name" || true)
  check "$zip_name: every name inside is a DOS name" test -z "$long"
  unpacked=$work/win$bits
  mkdir -p "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  for exe in PNLWRT.EXE PWVIEW.EXE; do
    check "$zip_name: $exe is a stripped Windows program" bash -c "
      ${objdump[$bits]} -h '$unpacked/$exe' | grep -q 'file format pei-' &&
      ! ${objdump[$bits]} -h '$unpacked/$exe' | grep -q '\.debug_' &&
      ! ${objdump[$bits]} -t '$unpacked/$exe' | grep -q '\.text'"
  done
  check "$zip_name: its LICENSE.TXT is LICENSE with CR LF" cmp "$unpacked/LICENSE.TXT" "$work/LICENSE.TXT"
  check "$zip_name: its texts are CR LF, within width, plain bytes" python3 tests/docs/check_docs.py \
    --text "$unpacked"/{PNLWRT.DOC,FILE_ID.DIZ,WHATSNEW.TXT,LICENSE.TXT,PNLWRT.CFG}
  check "$zip_name: its PNLWRT.CFG is for C:\\SF" grep -q '^C:\\SF' "$unpacked/PNLWRT.CFG"
  unstripped=dist/panelwright-$version-win$bits-unstripped.zip
  check "$(basename "$unstripped") keeps the programs with their debug sections" bash -c "
    unzip -q -o '$unstripped' -d '$work/unstripped$bits' &&
    ${objdump[$bits]} -h '$work/unstripped$bits/PNLWRT.EXE' | grep -q '\.debug_info'"
  if command -v wine >/dev/null; then
    # Wine's first start writes its own lines beside the transcript (tests/windows/run
    # compares transcripts): here the display files are compared.
    printf '#!/bin/sh\nexec wine %q\n' "$unpacked/PNLWRT.EXE" >"$work/wine$bits"
    chmod +x "$work/wine$bits"
    export WINEDEBUG=-all WINEPREFIX=$work/wineprefix
    compare_runs "$zip_name: PNLWRT.EXE under Wine writes what the build tree's does" \
      "$work/wine$bits" examples/demo-bbs "5y 7" 10 no
  else
    fail "$zip_name: Wine is installed to run PNLWRT.EXE" "apt-get install wine"
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
