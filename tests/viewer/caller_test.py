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
    """pwview --ansi text as rows of (glyph, fg, bg), fg with bright as +8, and True
    after them for a blinking cell."""
    rows = []
    for line in text.split("\n")[:-1]:
        cells, fg, bg, blink = [], 7, 0, False
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                cells.append((token, fg, bg, True) if blink else (token, fg, bg))
                continue
            for c in [int(n) if n else 0 for n in token[2:-1].split(";")]:
                if c in (5, 25):
                    blink = c == 5
                if c == 0:
                    fg, bg, blink = 7, 0, False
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
# screen) and whose levels 20 and 255 see two commands with the key M; a Message menu of one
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
write(os.path.join(bbs, "SFSYSOP.MNU"), b"U,(U)ser Editor,EDIT,10,\r\n")
# The sysop's header for the Sysop menus: it skips three columns, and ends in a Ctrl-Z
# and a drawing program's record (128 bytes from "SAUCE00"), which callers never see.
write(os.path.join(display, "SOPTOP.ANS"),
      b"\x1b[1;33mTALL\x1b[3CSHIPS\r\n\x1b[0;36m~~~~\r\n\x1a" + b"SAUCE00" + b"\0" * 121)
made = subprocess.run([PANELWRIGHT, "--make", "main,sysop"], cwd=work, capture_output=True,
                      timeout=DEADLINE)
if made.returncode != 0:
    print(made.stdout.decode(errors="replace"), made.stderr.decode(errors="replace"))
    sys.exit("panelwright --make main,sysop failed")

# Junk before the lead line, which the clear wipes; control bytes after its form feed
# (a glyph and the bell);
# a line of exactly 80 columns (its CR LF leaves an empty row); colours; 25 rows on the
# screen with the cursor's, so that a 24-row screen loses the lead line's row alone.
hand = b"left over\r\n\x1b[1;33mjunk\x0c\x02\x03\x01\x07\r\n"
hand += b"\x1b[1;37;41m" + b"\xdb" * 40 + b"\x1b[0;30;47m" + b"=" * 39 + b"\x1b[1;32;40m|\r\n"
hand += b"\x1b[0;36;40m\x1b[?25lnext line\r\n"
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

# A Doors menu drawn by hand in an ANSI editor, kept read-only: junk the clear wipes, a
# box placed with cursor positions, a line written after a save and finished after a
# restore (both forms), moves in every direction, erases in line and display on
# colours, control glyphs (0x16, 0x10, 0x11, 0x0B), a blinking and a reversed word, a
# TAB, an LF that keeps the column, and a Ctrl-Z with a SAUCE record after it.
drawn = b"old screen\r\n\x1b[1;31mjunk\x1b[2J"
drawn += b"\x1b[2;5H\x1b[1;37;44m\xc9" + b"\xcd" * 40 + b"\xbb"
for row in range(3, 8):
    drawn += b"\x1b[%d;5H\xba\x1b[40C\xba" % row
drawn += b"\x1b[8;5H\xc8" + b"\xcd" * 40 + b"\xbc"
drawn += b"\x1b[3;7H\x1b[0;33;44m\x16\x16 DOORS \x16\x16\x1b[s\x1b[5;7H\x1b[1;32m\x10 (L)ord"
drawn += b"\x1b[u\x1b[1;36m at night\x1b" b"7\x1b[6;7H\x1b[5;35mBlink\x1b[25m \x1b[7mreversed"
drawn += b"\x1b[27m\x11\x1b" b"8!\x1b[10;1H\x1b[0;41m\x1b[K\x1b[3Cred\x1b[2Aup\x1b[B\x1b[5Dback"
drawn += b"\x1b[14;70H\x1b[0;34;47mfar right\x1b[?7l and not wrapped\x1b[?7h"
drawn += b"\x1b[16;1H\x1b[0mtab\there\x0bthen\nkeeps\r\n\x1b[1;33;42mlast\x1b[0J"
drawn += b"\x1b[20;1H\x1b[0;1mChoice: \x1a" + b"SAUCE00Doors menu" + b"\x00" * 100
sfdr10 = os.path.join(display, "SFDR10.CLR")
write(sfdr10, drawn)
os.chmod(sfdr10, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)

CASES = [("255", "main", [], "MAIN255.CLR"), ("20", "message", [], "MSG20.CLR"),
         ("10", "main", ["--plain"], "MAIN10.BBS"), ("10", "doors", [], "SFDR10.CLR"),
         ("10", "doors", ["--ice"], "SFDR10.CLR"), ("10", "sysop", [], "SOP10.CLR"),
         ("10", "sysop", ["--plain"], "SOP10.BBS")]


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
        want, gone = emulate(data, rows, ice="--ice" in extra)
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
                if cell != shown and not (cell[0] == " " and cell[2] == 0 and shown[0] == " "
                                          and len(cell) == 3):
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

# The drawn menu's rows as worked out by hand, so that the emulation keeps showing what
# the fixture is for: the save and both restores, the moves, the glyphs, the wrap off,
# the LF that keeps its column.
drawn_rows = text_of(emulate(drawn, 24)[0]).split("\n")
for r, row in [(2, "    \u2551 \u25ac\u25ac DOORS \u25ac\u25ac at night!" + " " * 18 + "\u2551"),
               (7, "    \u255a\u2550up" + "\u2550" * 37 + "\u255d"), (8, "   back"), (9, "   red"),
               (13, " " * 69 + "far right d"), (15, "tab     here\u2642then"),
               (16, " " * 17 + "keeps"), (19, "Choice:")]:
    if drawn_rows[r] != row:
        fail(f"the fixture: SFDR10.CLR row {r + 1} is {drawn_rows[r]!r}, expected {row!r}")
blinking = [c for c in emulate(drawn, 24)[0][5] if len(c) == 4]
if "".join(c[0] for c in blinking) != "Blink" or emulate(drawn, 24, ice=True)[0][5][7][2] != 12:
    fail("the fixture: SFDR10.CLR should blink one word, on a bright blue with iCE colours")

# The header stands under the lead line's row, in both files, as a caller sees it; the
# frame's top shade line follows the empty lines the header left (ten rows less the
# header's two and the menu's one).
for name in ("SOP10.CLR", "SOP10.BBS"):
    with open(os.path.join(display, name), "rb") as f:
        shown = text_of(emulate(f.read(), 24)[0]).split("\n")
    if shown[1:3] != ["TALL   SHIPS", "~~~~"] or shown[3:10] != [""] * 7 or \
            not shown[10].startswith(" \u2592\u2592"):
        fail(f"{name}: the header is not above the menu as a caller sees it: {shown[:11]}")

missing = caller("20", "doors", [], 24)
if missing.returncode != 1 or b"SFDR20.CLR: not found: run the Doors area" not in missing.stderr:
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
        # Back to 24 rows: the status line moves up, and none is left below it.
        tmux("send-keys", "-t", "view", "r")
        wait_for(lambda l: status_row(24, ["Level 255", "7 rows scroll away"])(l)
                 and not l[25].strip(), "r back to 24 rows: the old status line gone")
        tmux("send-keys", "-t", "view", "q")
        wait_for(ended(0), "q: status 0")
        tmux("kill-session", "-t", "view")

        start("--caller 10", lines=25)
        wait_for(status_row(24, ["Level 10"]), "a terminal of 25 lines shows 24 rows")
        tmux("send-keys", "-t", "view", "r")
        with open(os.path.join(display, "MAIN10.CLR"), "rb") as f:
            main10 = f.read()
        want25 = text_of(emulate(main10, 25)[0]).split("\n")[:25]
        wait_for(lambda l: [line.rstrip(" ") for line in l[:25]] == want25,
                 "25 rows on a terminal of 25 lines: the caller's screen alone")
        tmux("send-keys", "-t", "view", "Escape")
        wait_for(ended(0), "Esc: status 0")
        tmux("kill-session", "-t", "view")

        # Exactly 80 x 24: the caller's screen alone, no status line; r asks for 25 rows,
        # which do not fit: the notice says what to do, the keys still act (Down to level
        # 20), and r undoes it.
        start("--caller 10", lines=24)
        want24 = text_of(emulate(main10, 24)[0]).split("\n")[:24]
        lines = wait_for(lambda l: [line.rstrip(" ") for line in l[:24]] == want24,
                         "80 x 24: level 10's Main menu on every row")
        if any("Level 10" in line for line in lines):
            fail("80 x 24: a status line where the caller's screen has all the rows")
        tmux("send-keys", "-t", "view", "r")
        wait_for(lambda l: l[0] == "pwview --caller needs 80 x 25; this terminal is 80 x 24."
                 and l[1].startswith("Make the terminal larger, press r for 24 rows, or pipe"),
                 "r at 80 x 24: the size notice and what to do")
        tmux("send-keys", "-t", "view", "Down", "r")
        with open(os.path.join(display, "MAIN20.CLR"), "rb") as f:
            want20 = text_of(emulate(f.read(), 24)[0]).split("\n")[:24]
        wait_for(lambda l: [line.rstrip(" ") for line in l[:24]] == want20,
                 "Down and r from the notice: level 20's Main menu at 24 rows")
        tmux("send-keys", "-t", "view", "q")
        wait_for(ended(0), "q: status 0")
        tmux("kill-session", "-t", "view")

        # What the notice promises: q ends from it too.
        start("--caller 10 --rows 25", lines=24)
        wait_for(lambda l: l[0] == "pwview --caller needs 80 x 25; this terminal is 80 x 24.",
                 "--rows 25 at 80 x 24: the size notice")
        tmux("send-keys", "-t", "view", "q")
        wait_for(ended(0), "q at the size notice: status 0")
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
             "Levels 20 and 255 see two Main commands with the key M: &quot;(M)essage Areas&quot;"
             " and &quot;(m)ain Menu Again&quot;."]:
    if note not in html:
        fail("the page lacks the note: " + note)
if not re.search(r'<ul class="notes">[^\n]*Levels 20 and 255 see two Main commands', html):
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
             "Levels 20 and 255 see two Main commands with the key M: \"(M)essage Areas\" and "
             "\"(m)ain Menu Again\"."]:
    if note not in said:
        fail("--check lacks the note: " + note)
if checked.returncode != 0:
    fail(f"--check with notes alone ended with status {checked.returncode}, not 0")

# The sysop's own MSG20.CLR hides the cursor, which the preview does not act on: a note
# names it, in --check's list and on the page.
checked = subprocess.run([PANELWRIGHT, "--check", "message"], cwd=work, capture_output=True,
                         env={**os.environ, "LC_ALL": "C.UTF-8"})
said = re.sub(r"\s+", " ", checked.stdout.decode("utf-8", errors="replace"))
own = "MSG20.CLR holds an escape sequence the preview draws as nothing: ESC[?25l."
if own not in said:
    fail("--check message lacks the note: " + own)
if own not in html:
    fail("the page lacks the note: " + own)

shutil.rmtree(work, ignore_errors=True)
print("caller view: " + ("ok" if not problems else "FAILED"))
sys.exit(0 if not problems else 1)
