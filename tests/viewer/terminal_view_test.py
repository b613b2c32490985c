#!/usr/bin/env python3
# pwview at a terminal: the golden display files shown in tmux, whose screen (text and
# colours through capture-pane -e) must be the picture the file's bytes describe, read
# here on their own; then a key ends the program with status 0.
#
# Usage: terminal_view_test.py PWVIEW TMUX GOLDEN_DIR
import os
import re
import subprocess
import sys
import tempfile
import time

PWVIEW, TMUX, GOLDEN = sys.argv[1:4]
SOCKET = os.path.join(tempfile.mkdtemp(prefix="pwview-tmux-"), "socket")
# ANSI colour numbers in the order of the SGR codes: 0 black, 1 red, ... 7 white.


def tmux(*args):
    return subprocess.run([TMUX, "-S", SOCKET, *args], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def expected_screen(data):
    """The cells of a display file: the lead line clears, CR LF ends lines, the
    10-byte colour strings ESC[a;f;bm set bright, foreground and background."""
    rows, row, col = [], 0, 0
    fg, bg = 7, 0
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            m = re.match(rb"\x1b\[([01]);3([0-7]);4([0-7])m", data[i:i + 10])
            assert m, "golden files hold only the 10-byte colour strings"
            fg = int(m.group(2)) + (8 if m.group(1) == b"1" else 0)
            bg = int(m.group(3))
            i += 10
            continue
        if b == 0x0C:
            rows, row, col = [], 0, 0
        elif b in (0x02, 0x03):
            pass
        elif b == 0x0D:
            col = 0
        elif b == 0x0A:
            row += 1
        else:
            while len(rows) <= row:
                rows.append([(" ", 7, 0)] * 80)
            rows[row][col] = (bytes([b]).decode("cp437"), fg, bg)
            col += 1
        i += 1
    return rows


def captured_screen(text):
    """capture-pane -e output as cells of (glyph, fg, bg) in SGR colour numbers."""
    rows = []
    for line in text.split("\n"):
        cells, fg, bg = [], 7, 0
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                cells.append((token, fg, bg))
                continue
            codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
            k = 0
            while k < len(codes):
                c = codes[k]
                if c == 0:
                    fg, bg = 7, 0
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c == 39:
                    fg = 7
                elif 40 <= c <= 47:
                    bg = c - 40
                elif c == 49:
                    bg = 0
                elif c in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
                    n = codes[k + 2]
                    if c == 38:
                        fg = n
                    else:
                        bg = n
                    k += 2
                k += 1
        rows.append(cells)
    return rows


def check(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        want = expected_screen(f.read())
    session = "view"
    tmux("-f", "/dev/null", "new-session", "-d", "-s", session, "-x", "80", "-y", "30",
         "env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "sh", "-c",
         f"'{PWVIEW}' '{os.path.join(GOLDEN, name)}'; echo \"status=$?\"; sleep 30")
    try:
        last = len(want) - 1
        for _ in range(200):
            got = captured_screen(tmux("capture-pane", "-e", "-p", "-t", session))
            if len(got) > last and "".join(c[0] for c in got[last]).strip():
                break
            time.sleep(0.05)
        problems = []
        for r, row in enumerate(want):
            have = got[r] if r < len(got) else []
            text_want = "".join(c[0] for c in row).rstrip()
            text_have = "".join(c[0] for c in have).rstrip()
            if text_want != text_have:
                problems.append(f"row {r + 1}: text {text_have!r}, expected {text_want!r}")
                continue
            for c, (glyph, fg, bg) in enumerate(row):
                if glyph == " " and bg == 0:
                    continue
                if c >= len(have) or have[c][1:] != (fg, bg):
                    problems.append(f"row {r + 1} column {c + 1}: colours "
                                    f"{have[c][1:] if c < len(have) else None}, expected {(fg, bg)}")
                    break
        if "status=" in "".join(c[0] for row in got for c in row):
            problems.append("the program ended before a key")
        tmux("send-keys", "-t", session, "x")
        for _ in range(200):
            screen = tmux("capture-pane", "-p", "-t", session)
            if "status=" in screen:
                break
            time.sleep(0.05)
        if "status=0" not in screen:
            problems.append("after a key: no exit status 0 on the screen")
        for p in problems:
            print(f"{name}: {p}")
        return not problems
    finally:
        tmux("kill-session", "-t", session)


ok = all([check("SOP20.CLR"), check("SFDR10.CLR")])
try:
    tmux("kill-server")
except subprocess.CalledProcessError:
    pass
print("terminal view: " + ("ok" if ok else "FAILED"))
sys.exit(0 if ok else 1)
