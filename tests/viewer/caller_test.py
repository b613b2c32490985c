#!/usr/bin/env python3
# pwview --caller against a terminal emulation of its own, written here apart from the
# viewer's code: on a small BBS with a Main menu taller than 24 rows (made by
# panelwright) and a hand-made Message menu whose lead line holds more than the usual
# bytes, one line of which reaches the 80th column, the text pwview writes to a pipe
# (plain and with --ansi) must be the screen the emulation is left with, at 24 and 25
# rows. Then the view at a terminal in tmux: the same screen with its status line, and
# the keys that step through areas, levels, plain and colour, 24 and 25 rows, q, Esc
# and Ctrl-C. Then the notes of the tall menu and of the key two commands share, on the
# page of pwview --html and in panelwright --check's list.
#
# Usage: caller_test.py PANELWRIGHT PWVIEW [TMUX]
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

PANELWRIGHT, PWVIEW = (os.path.abspath(p) for p in sys.argv[1:3])
TMUX = sys.argv[3] if len(sys.argv) > 3 else None
WIDTH = 80
# Each run of a program has a deadline of its own: a hang ends it at once, named.
DEADLINE = int(os.environ.get("PW_RUN_DEADLINE", "30"))
# ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) as the PC's
# palette numbers, which the ANSI output of pwview does not use: it writes ANSI numbers.
PC = [0, 4, 2, 6, 1, 5, 3, 7]
problems = []


def fail(what):
    problems.append(what)
    print("FAIL " + what)


# The glyphs a PC shows for the control bytes 0x00-0x1F (0x00 as a blank).
LOW_GLYPHS = " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a" \
             "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192" \
             "\u2190\u221f\u2194\u25b2\u25bc"


def glyph(b):
    """The character a PC shows for a code page 437 byte."""
    if b < 0x20:
        return LOW_GLYPHS[b]
    if b == 0x7F:
        return "\u2302"
    return bytes([b]).decode("cp437")


def emulate(data, rows, ice=False):
    """The screen an 80-column ANSI terminal of `rows` rows is left with after `data`:
    a list of rows of (glyph, fg, bg) in ANSI colour numbers with bright as +8 (and
    blink, without iCE colours, as a fourth item True), and the number of rows that
    scrolled away since the last clear."""
    def blank(bg):
        return [(" ", 7, bg)] * WIDTH

    screen = [blank(0) for _ in range(rows)]
    y = x = 0
    saved = (0, 0)
    wrap = True
    fg, bg, bold, blink, rev, hide = 7, 0, False, False, False, False
    gone = 0

    def down():
        nonlocal y, gone
        if y < rows - 1:
            y += 1
        else:
            screen.pop(0)
            screen.append(blank(bg))
            gone += 1

    def clear():
        nonlocal screen, y, x, gone
        screen = [blank(bg) for _ in range(rows)]
        y = x = gone = 0

    def erase(r, a, b):
        for c in range(a, b):
            screen[r][c] = (" ", 7, bg)

    def cell(ch):
        f, b = (bg, fg) if rev else (fg, bg)
        if bold:
            f += 8
        if blink and ice:
            b += 8
        if hide:
            f = b
        return (ch, f, b, True) if blink and not ice else (ch, f, b)

    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1A:
            break
        if b == 0x1B:
            m = re.match(rb"\x1b\[([\x30-\x3f]*)([\x20-\x2f]*)([\x40-\x7e])", data[i:])
            e = re.match(rb"\x1b[\x20-\x2f]*([\x30-\x7e])", data[i:])
            if m:
                body, final = m.group(1) + m.group(2), m.group(3)
                nums = [int(p) if p else 0 for p in body.split(b";")] \
                    if re.fullmatch(rb"[0-9;]*", body) else None
                n = max(nums[0], 1) if nums else 1
                if body == b"?7" and final in b"hl":
                    wrap = final == b"h"
                elif nums is None:
                    pass
                elif final in b"Hf":
                    y = min(max(nums[0], 1), rows) - 1
                    x = min(max(nums[1] if len(nums) > 1 else 1, 1), WIDTH) - 1
                elif final == b"A":
                    y = max(y - n, 0)
                elif final == b"B":
                    y = min(y + n, rows - 1)
                elif final == b"C":
                    x = min(x + n, WIDTH - 1)
                elif final == b"D":
                    x = max(x - n, 0)
                elif final == b"J" and nums in ([0], [1], [2]):
                    if nums == [2]:
                        clear()
                    elif nums == [0]:
                        erase(y, x, WIDTH)
                        for r in range(y + 1, rows):
                            erase(r, 0, WIDTH)
                    else:
                        for r in range(y):
                            erase(r, 0, WIDTH)
                        erase(y, 0, x + 1)
                elif final == b"K" and nums in ([0], [1], [2]):
                    erase(y, *{0: (x, WIDTH), 1: (0, x + 1), 2: (0, WIDTH)}[nums[0]])
                elif final == b"s":
                    saved = (y, x)
                elif final == b"u":
                    y, x = saved
                elif final == b"m" and 38 not in nums and 48 not in nums:
                    for n in nums:
                        if n == 0:
                            fg, bg, bold, blink, rev, hide = 7, 0, False, False, False, False
                        elif n in (1, 22):
                            bold = n == 1
                        elif n in (5, 25):
                            blink = n == 5
                        elif n in (7, 27):
                            rev = n == 7
                        elif n in (8, 28):
                            hide = n == 8
                        elif 30 <= n <= 37:
                            fg = n - 30
                        elif n == 39:
                            fg = 7
                        elif 40 <= n <= 47:
                            bg = n - 40
                        elif n == 49:
                            bg = 0
                i += m.end()
            elif e and data[i + 1:i + 2] != b"[":
                if e.group(0) == b"\x1b7":
                    saved = (y, x)
                elif e.group(0) == b"\x1b8":
                    y, x = saved
                i += e.end()
            else:
                i += 1
            continue
        if b == 0x0C:
            clear()
        elif b == 0x0D:
            x = 0
        elif b == 0x0A:
            down()
        elif b == 0x08:
            x = max(x - 1, 0)
        elif b == 0x09:
            x = min((x // 8 + 1) * 8, WIDTH - 1)
        elif b in (0x00, 0x02, 0x03, 0x07):
            pass
        else:
            screen[y][x] = cell(glyph(b))
            if x < WIDTH - 1:
                x += 1
            elif wrap:
                x = 0
                down()
        i += 1
    return screen, gone


def text_of(screen):
    return "".join("".join(c[0] for c in row).rstrip(" ") + "\n" for row in screen)


def parse_ansi(text):
    """pwview --ansi text as rows of (glyph, fg, bg), fg with bright as +8."""
    rows = []
    for line in text.split("\n")[:-1]:
        cells, fg, bg = [], 7, 0
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                cells.append((token, fg, bg))
                continue
            for c in [int(n) if n else 0 for n in token[2:-1].split(";")]:
                if c == 0:
                    fg, bg = 7, 0
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
        rows.append(cells)
    return rows


# The BBS: levels 10, 20 and 255; a Main menu whose level 255 has 22 rows (31 rows on the
# screen) and whose level 20 sees two commands with the key M; a Message menu of one
# command whose MSG20.CLR is the sysop's own, read-only.
work = tempfile.mkdtemp(prefix="pwview-caller-")
bbs, display = os.path.join(work, "bbs"), os.path.join(work, "display")
os.makedirs(bbs)
os.makedirs(display)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


write(os.path.join(work, "PNLWRT.CFG"), b"bbs\r\ndisplay\r\nTall Ships BBS\r\n")
write(os.path.join(bbs, "DAILYLMT.DAT"), b"10,30,60,1,0\r\n20,45,90,2,0\r\n255,999,999,99,0\r\n")
main = [b"M,(M)essage Areas,GOTO,10,", b"F,(F)ile Libraries,GOTO,10,",
        b"A,(m)ain Menu Again,GOTO,20,", b"G,(G)oodbye,BYE,10,"]
main += [b"T,Sysop tool %02d,TOOL,255," % n for n in range(40)]
write(os.path.join(bbs, "SFMAIN.MNU"), b"\r\n".join(main) + b"\r\n")
write(os.path.join(bbs, "SFMSG.MNU"), b"R,(R)ead Messages,READ,10,\r\n")
made = subprocess.run([PANELWRIGHT, "--make", "main"], cwd=work, capture_output=True,
                      timeout=DEADLINE)
if made.returncode != 0:
    print(made.stdout.decode(errors="replace"), made.stderr.decode(errors="replace"))
    sys.exit("panelwright --make main failed")

# Junk before the lead line, which the clear wipes; control bytes after its form feed
# (a glyph and the bell);
# a line of exactly 80 columns (its CR LF leaves an empty row); colours; 25 rows on the
# screen with the cursor's, so that a 24-row screen loses the lead line's row alone.
hand = b"left over\r\n\x1b[1;33mjunk\x0c\x02\x03\x01\x07\r\n"
hand += b"\x1b[1;37;41m" + b"\xdb" * 40 + b"\x1b[0;30;47m" + b"=" * 39 + b"\x1b[1;32;40m|\r\n"
hand += b"\x1b[0;36;40mnext line\r\n"
for n in range(20):
    hand += b"\x1b[0;37;40m Row %02d \xb3 \x1b[1;35;44mcommand %02d\x1b[0;37;40m\r\n" % (n, n)
hand += b"\x1b[0;37;40m"
msg20 = os.path.join(display, "MSG20.CLR")
write(msg20, hand)
os.chmod(msg20, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)

# A Files menu whose 80-column line fills two rows above the first row a 24-row screen
# keeps: that row shows the file's line 3 ("line 03"), though four rows scroll away.
files20 = b"\x0c\x02\x03\r\n" + b"=" * 80 + b"\r\n"
files20 += b"".join(b"line %02d\r\n" % n for n in range(2, 26))
write(os.path.join(display, "FILE20.CLR"), files20)

CASES = [("255", "main", [], "MAIN255.CLR"), ("20", "message", [], "MSG20.CLR"),
         ("10", "main", ["--plain"], "MAIN10.BBS")]


def caller(level, area, extra, rows, ansi=False):
    args = [PWVIEW, "--caller", level, "--area", area, "--rows", str(rows), *extra]
    if ansi:
        args.append("--ansi")
    return subprocess.run(args + [work], capture_output=True, env={**os.environ, "LC_ALL": "C.UTF-8"},
                          timeout=DEADLINE)


for level, area, extra, name in CASES:
    with open(os.path.join(display, name), "rb") as f:
        data = f.read()
    for rows in (24, 25):
        want, gone = emulate(data, rows)
        done = caller(level, area, extra, rows)
        if done.returncode != 0 or done.stderr:
            fail(f"{name} at {rows} rows: status {done.returncode}, {done.stderr!r}")
            continue
        if done.stdout.decode() != text_of(want):
            got = done.stdout.decode().split("\n")
            for r, row in enumerate(text_of(want).split("\n")):
                if r >= len(got) or got[r] != row:
                    fail(f"{name} at {rows} rows, row {r + 1}: {got[r] if r < len(got) else None!r},"
                         f" expected {row!r}")
                    break
        coloured = parse_ansi(caller(level, area, extra, rows, ansi=True).stdout.decode())
        for r, row in enumerate(want):
            have = coloured[r] if r < len(coloured) else []
            for c, cell in enumerate(row):
                shown = have[c] if c < len(have) else (" ", 7, 0)
                if cell != shown and not (cell[0] == " " and cell[2] == 0 and shown[0] == " "):
                    fail(f"{name} --ansi at {rows} rows, row {r + 1} column {c + 1}: {shown},"
                         f" expected {cell}")
                    break
            else:
                continue
            break
        print(f"ok   {name} at {rows} rows ({gone} scroll away)")

# The figures the emulation gives for the two tall files, and the blank row the
# 80-column line leaves, so that the fixture keeps showing what it is for.
FULL_LINE = "\u2588" * 40 + "=" * 39 + "|"
with open(os.path.join(display, "MAIN255.CLR"), "rb") as f:
    if emulate(f.read(), 24)[1] != 7:
        fail("MAIN255.CLR should scroll 7 rows away at 24 rows")
# The lead line's 0x02 0x03 and the bell draw nothing; 0x01 draws its glyph.
if text_of(emulate(hand, 25)[0]).split("\n")[:4] != ["\u263a", FULL_LINE, "", "next line"]:
    fail("the fixture: the 80-column line should leave an empty row under it")
if emulate(hand, 24)[1] != 1 or emulate(hand, 25)[1] != 0:
    fail("the fixture: MSG20.CLR should lose one row at 24 rows and none at 25")

missing = caller("20", "sysop", [], 24)
if missing.returncode != 1 or b"SOP20.CLR: not found: run the Sysop area" not in missing.stderr:
    fail(f"a missing file: status {missing.returncode}, {missing.stderr!r}")
unknown = caller("30", "main", [], 24)
if unknown.returncode != 1 or b"has no level 30; its levels are 10, 20, 255" not in unknown.stderr:
    fail(f"an unknown level: status {unknown.returncode}, {unknown.stderr!r}")
for bad in (["--rows", "23"], ["--area", "games"], ["--plain"]):
    args = [PWVIEW, *bad] if bad == ["--plain"] else [PWVIEW, "--caller", "10", *bad]
    if subprocess.run(args + [work], capture_output=True, timeout=DEADLINE).returncode != 64:
        fail(f"{bad}: not a usage error")


# At a terminal, in tmux.
def tmux_view():
    socket = os.path.join(tempfile.mkdtemp(prefix="pwview-caller-tmux-"), "socket")

    def tmux(*args):
        return subprocess.run([TMUX, "-S", socket, *args], check=True, capture_output=True,
                              text=True, timeout=DEADLINE).stdout

    def screen():
        return tmux("capture-pane", "-p", "-t", "view").split("\n")

    def wait_for(test, what):
        for _ in range(100):
            lines = screen()
            if test(lines):
                return lines
            time.sleep(0.05)
        fail(f"at a terminal: {what}; the screen was:\n" + "\n".join(lines))
        return lines

    def start(args, lines=26):
        tmux("-f", "/dev/null", "new-session", "-d", "-s", "view", "-x", "80", "-y", str(lines),
             "env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "sh", "-c",
             f"trap 'true' INT; cd '{work}' && '{PWVIEW}' {args}; echo \"status=$?\"; sleep 30")

    def status_row(rows, words):
        return lambda lines: len(lines) > rows and all(w in lines[rows] for w in words)

    def ended(status):
        return lambda lines: any(f"status={status}" in line for line in lines)

    try:
        start("--caller 20")
        lines = wait_for(status_row(24, ["Level 20", "Main", "MAIN20.CLR up to date",
                                         "nothing scrolls away", "key M clashes"]),
                         "the status line of level 20's Main menu")
        with open(os.path.join(display, "MAIN20.CLR"), "rb") as f:
            want = text_of(emulate(f.read(), 24)[0]).split("\n")[:24]
        if [line.rstrip(" ") for line in lines[:24]] != want:
            fail("at a terminal: level 20's Main menu is not the caller's screen")
        steps = [("Up", ["Level 10", "Main", "MAIN10.CLR"]),
                 ("Up", ["Level 10", "Main"]),  # the first level: it stays
                 ("Down", ["Level 20", "MAIN20.CLR"]),
                 ("Down", ["Level 255", "MAIN255.CLR", "7 rows scroll away"]),
                 ("Right", ["Level 255", "Message", "MSG255.CLR missing"]),
                 ("Up", ["Level 20", "Message", "MSG20.CLR read-only and kept",
                         "1 row scrolls away"]),
                 ("p", ["Level 20", "MSG20.BBS missing"]),
                 ("p", ["MSG20.CLR"]),
                 ("Left", ["Level 20", "Main", "MAIN20.CLR"]),
                 ("Left", ["Doors", "SFDR20.CLR missing"]),
                 ("Left", ["Doors"])]
        for key, words in steps:
            tmux("send-keys", "-t", "view", key)
            wait_for(status_row(24, words), f"after {key}: {words} on the status line")
        tmux("send-keys", "-t", "view", "Right", "Right", "r")
        lines = wait_for(status_row(25, ["Level 20", "Message", "nothing scrolls away"]),
                         "25 rows: the status line on row 26")
        if [line.rstrip(" ") for line in lines[:25]] != text_of(emulate(hand, 25)[0]).split("\n")[:25]:
            fail("at a terminal, 25 rows: MSG20.CLR is not the caller's screen")
        tmux("send-keys", "-t", "view", "Left", "Down")
        wait_for(status_row(25, ["Level 255", "Main", "6 rows scroll away"]),
                 "25 rows: level 255's Main menu")
        tmux("send-keys", "-t", "view", "q")
        wait_for(ended(0), "q: status 0")
        tmux("kill-session", "-t", "view")

        start("--caller 10", lines=25)
        wait_for(status_row(24, ["Level 10"]), "a terminal of 25 lines shows 24 rows")
        tmux("send-keys", "-t", "view", "r")
        wait_for(lambda l: "pwview --caller needs 80 x 26; this terminal is 80 x 25." in l[0],
                 "25 rows on a terminal of 25 lines: the size notice")
        tmux("send-keys", "-t", "view", "Escape")
        wait_for(ended(0), "Esc: status 0")
        tmux("kill-session", "-t", "view")

        start("--caller 10")
        wait_for(status_row(24, ["Level 10"]), "the view before Ctrl-C")
        tmux("send-keys", "-t", "view", "C-c")
        wait_for(ended(130), "Ctrl-C: status 130")
        print("ok   the view at a terminal and its keys")
    finally:
        try:
            tmux("kill-server")
        except subprocess.CalledProcessError:
            pass


if TMUX:
    tmux_view()
else:
    print("the view at a terminal not tried: no tmux")

# The page: the tall menu's note beside its picture, the first row a 24-row screen keeps
# marked, and the key two commands share at level 20.
page = os.path.join(work, "menus.html")
subprocess.run([PWVIEW, "--html", work], capture_output=True, timeout=DEADLINE)
with open(page, encoding="utf-8") as f:
    html = f.read()
for note in ["MAIN255.CLR is 31 rows high: a caller's 80 x 24 screen shows its last 24; the top 7"
             " scroll away.",
             "Level 20 sees two Main commands with the key M: &quot;(M)essage Areas&quot; and "
             "&quot;(m)ain Menu Again&quot;."]:
    if note not in html:
        fail("the page lacks the note: " + note)
if not re.search(r'<ul class="notes">[^\n]*Level 20 sees two Main commands', html):
    fail("the page: the key two commands share is not among the notes (it is no flag)")
marks = html.count('class="first-kept"')
if marks != 3:  # MAIN255.CLR, MSG20.CLR and FILE20.CLR
    fail(f"the page marks {marks} first kept rows, expected 3")
if emulate(files20, 24)[1] != 4:
    fail("the fixture: FILE20.CLR should lose 4 rows at 24 rows")
kept = re.search(r'FILE20\.CLR.*?<span class="first-kept"[^>]*>(.*?)\n', html, re.S)
if not kept or "line 03" not in kept.group(1):
    fail("the page marks the wrong row of FILE20.CLR: " + (kept.group(1) if kept else "none"))

# The same notes in panelwright --check's list, where they change no status: the Main
# area is up to date.
checked = subprocess.run([PANELWRIGHT, "--check", "main"], cwd=work, capture_output=True,
                         env={**os.environ, "LC_ALL": "C.UTF-8"}, timeout=DEADLINE)
said = re.sub(r"\s+", " ", checked.stdout.decode("utf-8", errors="replace"))
for note in ["MAIN255.CLR is 31 rows high: a caller's 80 x 24 screen shows its last 24; the top 7"
             " scroll away.",
             "Level 20 sees two Main commands with the key M: \"(M)essage Areas\" and "
             "\"(m)ain Menu Again\"."]:
    if note not in said:
        fail("--check lacks the note: " + note)
if checked.returncode != 0:
    fail(f"--check with notes alone ended with status {checked.returncode}, not 0")

shutil.rmtree(work, ignore_errors=True)
print("caller view: " + ("ok" if not problems else "FAILED"))
sys.exit(0 if not problems else 1)
