#!/usr/bin/env python3
"""Checks the import tables of Windows programs, as objdump -p prints them: every DLL
is one the README names as the programs' DLLs, and with --xp every function taken from
KERNEL32, ADVAPI32 and msvcrt is one that Windows XP SP3 exports (xp_exports.py) and
the subsystem version asked for is at most 5.01, which XP's loader takes.

usage: imports.py --objdump OBJDUMP --readme README.md [--xp] EXE...
Prints one line a fault and "N passed, N failed" at the end; exit status 1 on a fault.
"""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xp_exports import EXPORTS  # noqa: E402

# The README's item that lists the DLLs: "- The programs' DLLs are `A.dll`, ...", up
# to the next item or blank line.
README_ITEM = re.compile(r"^- The programs' DLLs are .*?(?=^- |^$)", re.M | re.S)


def readme_dlls(readme):
    found = README_ITEM.search(open(readme, encoding="utf-8").read())
    if not found:
        sys.exit(f"{readme}: no item saying which DLLs the programs use")
    return {name.lower() for name in re.findall(r"`([^`]+\.dll)`", found.group(0), re.I)}


# The newest subsystem version Windows XP starts: 5.1.
XP_SUBSYSTEM = (5, 1)


def headers(objdump, exe):
    return subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                          text=True).stdout


def subsystem_version(out):
    major = re.search(r"^MajorSubsystemVersion\s+(\d+)", out, re.M)
    minor = re.search(r"^MinorSubsystemVersion\s+(\d+)", out, re.M)
    return (int(major.group(1)), int(minor.group(1))) if major and minor else None


def imports(out, exe):
    """{dll (lower case): [function, ...]} from objdump -p's import tables."""
    tables = {}
    dll = None
    for line in out.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            tables.setdefault(dll, [])
            continue
        if not line.strip():
            dll = None
            continue
        # "\t<vma>\t <hint>  <name>": a function imported by name.
        entry = re.match(r"\t[0-9a-f]+\t +\d+ +(\S+)", line)
        if dll and entry:
            tables[dll].append(entry.group(1))
    if not tables:
        sys.exit(f"{exe}: objdump shows no import table")
    return tables


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--readme", required=True)
    parser.add_argument("--xp", action="store_true")
    parser.add_argument("exes", nargs="+")
    args = parser.parse_args()
    allowed = readme_dlls(args.readme)
    passed = failed = 0
    for exe in args.exes:
        name = os.path.basename(exe)
        faults = []
        out = headers(args.objdump, exe)
        version = subsystem_version(out)
        if args.xp and (version is None or version > XP_SUBSYSTEM):
            faults.append(f"{name}: subsystem version {version}, which Windows XP refuses")
        for dll, functions in sorted(imports(out, exe).items()):
            if dll not in allowed:
                faults.append(f"{name}: imports {dll}, which the README does not list")
            if args.xp:
                exported = EXPORTS.get(dll)
                if exported is None:
                    faults.append(f"{name}: no Windows XP export list for {dll}")
                    continue
                faults += [f"{name}: {dll} of Windows XP SP3 has no {f}"
                           for f in functions if f not in exported]
        for fault in faults:
            print("FAILED:", fault)
        if faults:
            failed += 1
        else:
            passed += 1
            print(f"ok: {name}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
