#!/usr/bin/env python3
"""The file calls of a Windows program from Wine's relay trace (WINEDEBUG=+relay), one
line each, for the end-to-end tests to check the order and flags of:
  flush NAME           FlushFileBuffers on the handle CreateFileW gave for NAME
  move FROM TO FLAGS   MoveFileExW, FLAGS by name (replace, write-through, and
                       the value of any other)
NAME, FROM and TO are file names without their directories.
Usage: file_calls.py < relay-trace"""
import re
import sys

CREATE_CALL = re.compile(r'Call KERNEL32\.CreateFileW\(\w+ L"((?:[^"\\]|\\.)*)"')
CREATE_RET = re.compile(r'Ret  KERNEL32\.CreateFileW\(\) retval=(\w+)')
FLUSH = re.compile(r'Call KERNEL32\.FlushFileBuffers\((\w+)\)')
# MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH.
FLAG_NAMES = ((0x1, "replace"), (0x8, "write-through"))
MOVE = re.compile(r'Call KERNEL32\.MoveFileExW\(\w+ L"((?:[^"\\]|\\.)*)",\w+ L"((?:[^"\\]|\\.)*)",(\w+)\)')


def name_of(path):
    return path.replace("\\\\", "\\").rsplit("\\", 1)[-1]


def flag_names(flags):
    names = [name for bit, name in FLAG_NAMES if flags & bit]
    rest = flags & ~sum(bit for bit, _ in FLAG_NAMES)
    return " ".join(names + (["%x" % rest] if rest else []))


def main():
    opened = {}  # handle -> the name it was opened as (handles are reused after a close)
    pending = None
    for line in sys.stdin.buffer.read().decode("latin-1").splitlines():
        if m := CREATE_CALL.search(line):
            pending = name_of(m.group(1))
        elif (m := CREATE_RET.search(line)) and pending is not None:
            opened[int(m.group(1), 16)] = pending
            pending = None
        elif m := FLUSH.search(line):
            print("flush", opened.get(int(m.group(1), 16), "?"))
        elif m := MOVE.search(line):
            print("move", name_of(m.group(1)), name_of(m.group(2)), flag_names(int(m.group(3), 16)))


if __name__ == "__main__":
    main()
