#!/usr/bin/env python3
# Makes the 50 expected display files of tests/e2e/expected from examples/demo-bbs by its
# own reading of the program's rules, so the end-to-end test checks the program's output
# against bytes that the program did not make. The area constants are written out here.
#
# Usage: make_expected.py OUTDIR [DEMODIR]   (DEMODIR defaults to examples/demo-bbs)
#        make_expected.py --run-screen DIGIT LINES DEMODIR
#   The second form prints, one row a line with trailing blanks dropped, what a terminal
#   of 80 x LINES shows when the run of the area with menu digit DIGIT over DEMODIR has
#   ended: the console's 25 rows, scrolled as lines are added, and on a terminal of 24
#   lines the lowest blank row other than the cursor's left out (the top row when there
#   is none). The cursor stands at the start of the last row shown.
#
# What it covers, as far as the demo data needs it:
#   - PNLWRT.CFG: three lines; the BBS name cut to 50 characters, paths relative to DEMODIR.
#   - DAILYLMT.DAT and SFDOOR.MNU cleaned first (a CR after a CR dropped, cut at Ctrl-Z).
#   - Fields: spaces skipped before a field, quoted fields (commas inside), comma, CR LF,
#     CR or LF as separators, Ctrl-Z as the end of data; lines up to CR, LF after it eaten.
#   - Levels: text before the first comma of each line, in file order; values: leading
#     blanks, sign, digits with one point, exponent after E or D, no digits gives 0
#     (not the 18-significant-digit and out-of-range exponent details: the demo has none).
#   - Command areas: records of five fields (text 2, level 4), the 0x84 filler appended;
#     the access filter, pairs, cells of one space + text cut + spaces to 32, no row for a
#     blank left cell; the repeated-row rule of the writer.
#   - Doors: at most 24 records of two fields, level after the first "=", keys A..Z
#     without G and Q, the two fixed entries, a filler to make the count even; cells with
#     the bracketed key and a dot leader; the Doors form of both files.
#   - Both display files: lead line, top blank lines, frame, title centring, shadow.
#   - The sysop's art in the display directory (<prefix>TOP.ANS, <prefix>BOT.ANS, else
#     BBSTOP.ANS, BBSBOT.ANS; names in any case): a 128-byte record starting "SAUCE00" at
#     the end dropped, the rest cut at the first Ctrl-Z, LF alone made CR LF, one line end
#     at the end dropped; the header after the lead line in place of as many empty lines
#     as it has lines, the footer after the last line, each with the reset colour and a
#     line end in the .CLR; the plain form with colour strings dropped and ESC[nC as n
#     blanks (not the other cursor sequences, lines reaching the 80th column or clears:
#     the demo's art has none).

import os
import sys

ESC = b"\x1b"
FILLER_MARK = b"\x84"
CELL = 32

# Colours shared by every area.
SHADE_C = ESC + b"[1;34;40m"
SHADOW_C = ESC + b"[0;30;40m"
RESET_C = ESC + b"[0;37;40m"


def sgr(attr, fg, bg):
    return ESC + b"[%d;%d;%dm" % (attr, fg, bg)


# One row per area: prefix, title suffix, menu file, cell text width, trailing spaces,
# colours (frame light, frame dark, title fill, title text, row text), Doors form, and
# the run's totals and progress labels.
AREAS = [
    dict(prefix="SFDR", suffix=b" Doors Menu", source="SFDOOR.MNU", width=24, trail=None,
         totals="Total Doors: ", progress="Doors Menu", digit="1",
         light=sgr(1, 36, 46), dark=sgr(0, 30, 46), fill=sgr(0, 36, 46),
         title=sgr(0, 34, 46), row=sgr(0, 30, 46), doors=True),
    dict(prefix="MAIN", suffix=b" Main Menu", source="SFMAIN.MNU", width=29, trail=2,
         totals="Total Main Menu Commands: ", progress="Main Menu", digit="2",
         light=sgr(1, 34, 44), dark=sgr(0, 30, 44), fill=sgr(0, 34, 44),
         title=sgr(1, 33, 44), row=sgr(1, 37, 44), doors=False),
    dict(prefix="MSG", suffix=b" Message Menu", source="SFMSG.MNU", width=30, trail=1,
         totals="Total Message Menu Commands: ", progress="Message Menu", digit="3",
         light=sgr(1, 31, 41), dark=sgr(0, 30, 41), fill=sgr(0, 31, 41),
         title=sgr(1, 37, 41), row=sgr(1, 37, 41), doors=False),
    dict(prefix="FILE", suffix=b" Files Menu", source="SFFILE.MNU", width=29, trail=2,
         totals="Total File Menu Commands: ", progress="File Menu", digit="4",
         light=sgr(1, 35, 45), dark=sgr(0, 30, 45), fill=sgr(0, 35, 45),
         title=sgr(1, 37, 45), row=sgr(1, 37, 45), doors=False),
    dict(prefix="SOP", suffix=b" Sysop Menu", source="SFSYSOP.MNU", width=29, trail=2,
         totals="Total Sysop Menu Commands: ", progress="Sysop Menu", digit="5",
         light=sgr(1, 37, 47), dark=sgr(0, 30, 47), fill=sgr(0, 37, 47),
         title=sgr(0, 32, 47), row=sgr(0, 34, 47), doors=False),
]

DOOR_KEYS = b"ABCDEFHIJKLMNOPRSTUVWXYZ"


def cleaned(data):
    data = data.split(b"\x1a", 1)[0]
    out = bytearray()
    for i, b in enumerate(data):
        if b == 0x0D and i > 0 and data[i - 1] == 0x0D:
            continue
        out.append(b)
    return bytes(out)


class Fields:
    def __init__(self, data):
        self.d, self.p = data, 0

    def at_end(self):
        return self.p >= len(self.d) or self.d[self.p] == 0x1A

    def peek(self):
        return None if self.at_end() else self.d[self.p]

    def take_until(self, stops):
        start = self.p
        while not self.at_end() and self.d[self.p] not in stops:
            self.p += 1
        return self.d[start:self.p]

    def field(self):
        while self.peek() == 0x20:
            self.p += 1
        if self.at_end():
            return b""
        if self.peek() == 0x22:
            self.p += 1
            text = self.take_until(b'"')
            if self.at_end():
                return text
            self.p += 1
            while self.peek() == 0x20:
                self.p += 1
        else:
            text = self.take_until(b",\r\n")
        c = self.peek()
        if c in (0x2C, 0x0A):
            self.p += 1
        elif c == 0x0D:
            self.p += 1
            if self.peek() == 0x0A:
                self.p += 1
        return text

    def line(self):
        text = self.take_until(b"\r")
        if self.peek() == 0x0D:
            self.p += 1
            if self.peek() == 0x0A:
                self.p += 1
        return text


def level_value(text):
    i, n = 0, len(text)
    while i < n and text[i] in b" \t\n":
        i += 1
    sign = 1
    if i < n and text[i] in b"+-":
        sign = -1 if text[i] == 0x2D else 1
        i += 1
    digits, point, frac = b"", False, 0
    while i < n and (text[i:i + 1].isdigit() or (text[i] == 0x2E and not point)):
        if text[i] == 0x2E:
            point = True
        else:
            digits += text[i:i + 1]
            frac += point
        i += 1
    if not digits:
        return 0.0
    exp = 0
    if i < n and text[i] in b"EeDd":
        i += 1
        esign = 1
        if i < n and text[i] in b"+-":
            esign = -1 if text[i] == 0x2D else 1
            i += 1
        start = i
        while i < n and text[i:i + 1].isdigit():
            i += 1
        exp = esign * int(text[start:i] or b"0")
    return sign * int(digits) * 10.0 ** (exp - frac)


def read_levels(data):
    r = Fields(data)
    lines = [r.line()]
    while not r.at_end():
        lines.append(r.line())
    return [line.split(b",", 1)[0] for line in lines]


def read_commands(data):
    r, entries = Fields(data), []
    while True:
        rec = [r.field() for _ in range(5)]
        entries.append(dict(text=rec[1], level=rec[3], key=b""))
        if r.at_end():
            break
    entries.append(dict(text=FILLER_MARK, level=b"1", key=b""))
    return entries


def read_doors(data):
    r, entries = Fields(data), []
    for key in DOOR_KEYS:
        text, lvl = r.field(), r.field()
        if b"=" in lvl:
            lvl = lvl.split(b"=", 1)[1]
        entries.append(dict(text=text, level=lvl, key=bytes([key])))
        if r.at_end():
            break
    entries.append(dict(text=b"Goodbye and Log Off", level=b"1", key=b"G"))
    entries.append(dict(text=b"Quit to Main Menu", level=b"1", key=b"Q"))
    if len(entries) % 2:
        entries.append(dict(text=FILLER_MARK, level=b"1", key=b""))
    return entries


def records_read(entries, area):
    """The records of the menu file: the doors, or the commands, without what is added."""
    if area["doors"]:
        return next(i for i, e in enumerate(entries) if e["key"] == b"G")
    return len(entries) - 1


def cell(entry, area):
    if entry is None or entry["text"] in (b"", FILLER_MARK):
        return b" " * CELL
    if area["doors"]:
        t = entry["text"][:area["width"]]
        k = entry["key"]
        return b" (" + k + b")" + b"." * (28 - len(t) - len(k)) + t + b" "
    return (b" " + entry["text"][:area["width"]]).ljust(CELL, b" ")


def rows_for(entries, level, area):
    mine = [e for e in entries if level_value(level) >= level_value(e["level"])]
    rows = []
    for i in range(0, len(mine), 2):
        left = cell(mine[i], area)
        right = cell(mine[i + 1] if i + 1 < len(mine) else None, area)
        if left != b" " * CELL:
            rows.append(left + right)
    return rows


SH, BAR, HL = b"\xb1", b"\xb3", b"\xc4"
TL, TR, BL, BR = b"\xda", b"\xbf", b"\xc0", b"\xd9"
SP = b" "


def clean_art(data):
    if len(data) >= 128 and data[-128:].startswith(b"SAUCE00"):
        data = data[:-128]
    data = data.split(b"\x1a", 1)[0]
    out = bytearray()
    for i, b in enumerate(data):
        if b == 0x0A and (i == 0 or data[i - 1] != 0x0D):
            out += b"\r"
        out.append(b)
    out = bytes(out)
    return out[:-2] if out.endswith(b"\r\n") else out


def plain_art_line(line):
    """What a line of art leaves on a caller's screen, without colours: its characters,
    blanks where ESC[nC moved the cursor on."""
    out, i = bytearray(), 0
    while i < len(line):
        if line[i] == 0x1B:
            assert line[i + 1] == 0x5B, "only CSI sequences in the demo's art"
            j = i + 2
            while not 0x40 <= line[j] <= 0x7E:
                j += 1
            final, params = line[j], line[i + 2:j]
            if final == ord("C"):
                out += b" " * int(params or b"1")
            else:
                assert final == ord("m"), "only colours and ESC[nC in the demo's art"
            i = j + 1
        else:
            out.append(line[i])
            i += 1
    assert len(out) < 80, "no line of the demo's art reaches the 80th column"
    return bytes(out).rstrip(b" ")


def read_art(display_dir, prefix):
    """(header, footer) of an area: each None or (colour lines, plain lines)."""
    names = {n.upper(): n for n in sorted(os.listdir(display_dir), reverse=True)}
    pieces = []
    for own, board in ((prefix + "TOP.ANS", "BBSTOP.ANS"), (prefix + "BOT.ANS", "BBSBOT.ANS")):
        name = names.get(own) or names.get(board)
        art = None
        if name:
            with open(os.path.join(display_dir, name), "rb") as f:
                data = clean_art(f.read())
            if data:
                lines = data.split(b"\r\n")
                art = (lines[:-1] + [lines[-1] + RESET_C], [plain_art_line(x) for x in lines])
        pieces.append(art)
    return pieces


def display_files(area, title, rows, header=None, footer=None):
    """The colour and the plain file of one level, as bytes."""
    doors = area["doors"]
    written = rows[:1]
    for prev, row in zip(rows, rows[1:]):
        if row == prev and not doors:
            break
        written.append(row)
    left, right = (64 - len(title) + 1) // 2, (64 - len(title)) // 2
    a = area
    shade4 = SHADE_C + SH * 4
    tail = SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C
    head_clr, head_bbs = header or ([], [])
    blanks = max(0, 10 - len(rows) - len(head_bbs))
    clr = [b"\x0c\x02\x03"] + head_clr + [b""] * blanks
    clr.append(SP + SHADE_C + SH * 74 + SHADOW_C)
    clr.append(SP + shade4 + a["light"] + TL + HL * 64 + a["dark"] + TR + shade4 + SHADOW_C)
    clr.append(SP + shade4 + a["light"] + BAR + a["fill"] + SP * left + a["title"] + title
               + a["fill"] + SP * right + a["dark"] + BAR + tail)
    clr.append(SP + shade4 + a["light"] + BAR + SP * 64 + a["dark"] + BAR + tail)
    for row in written:
        clr.append(SP + shade4 + a["light"] + BAR + a["row"] + row + (b"" if doors else a["dark"])
                   + BAR + tail)
    clr.append(SP + shade4 + a["light"] + BL + a["dark"] + HL * 64 + BR + tail)
    clr.append(SP + SHADE_C + SH * 6 + SHADOW_C + SP * 66 + SHADE_C + SH * 2 + SHADOW_C)
    if doors:
        clr += [SP + SHADE_C + SH * 74 + SHADOW_C, RESET_C]
    else:
        clr.append(SP + SHADE_C + SH * 74 + RESET_C)

    bbs = [b"\x0c\x02\x03"] + head_bbs + [b""] * blanks
    bbs.append(SP + SH * 74)
    bbs.append(SP + SH * 4 + TL + HL * 64 + TR + SH * 4)
    bbs.append(SP + SH * 4 + BAR + SP * left + title + SP * right + BAR + SP * 2 + SH * 2)
    bbs.append(SP + SH * 4 + BAR + SP * 64 + BAR + SP * 2 + SH * 2)
    for row in written:
        bbs.append(SP + SH * 4 + BAR + row + BAR + SP * 2 + SH * 2)
    bbs.append(SP + SH * 4 + BL + HL * 64 + BR + SP * 2 + SH * 2)
    bbs.append(SP + SH * 6 + SP * 66 + SH * 2)
    bbs.append(SP + SH * 74)
    if doors:
        bbs.append(b"")
    if footer:
        clr += footer[0]
        bbs += footer[1]
    join = lambda lines: b"".join(line + b"\r\n" for line in lines)
    return join(clr), join(bbs)


TITLE_LINE = "SF Panelwright v1.0 - The Freeware Spitfire BBS Menu Creator"
NOTICE_LINE = "Free software for Spitfire sysops. Makes every level's menus in one run."
SCREEN_ROWS = 25


def read_site(demo):
    """The BBS directory, the BBS name and the cleaned level list of a site."""
    def read(*parts):
        with open(os.path.join(*parts), "rb") as f:
            return f.read()

    cfg = Fields(read(demo, "PNLWRT.CFG"))
    bbs_path = cfg.line().rstrip(b"\\").decode()
    display_path = cfg.line().rstrip(b"\\").decode()
    bbs_name = cfg.line()[:50]
    levels = read_levels(cleaned(read(demo, bbs_path, "DAILYLMT.DAT")))
    return read, bbs_path, bbs_name, levels, os.path.join(demo, display_path)


def read_entries(read, demo, bbs_path, area):
    data = read(demo, bbs_path, area["source"])
    return read_doors(cleaned(data)) if area["doors"] else read_commands(data)


def run_screen(digit, lines, demo):
    """The rows a terminal of 80 x `lines` shows at the end of a run, the cursor's last."""
    read, bbs_path, _, levels, _ = read_site(demo)
    area = next(a for a in AREAS if a["digit"] == digit)
    entries = read_entries(read, demo, bbs_path, area)
    count = lambda n: " %d " % n
    files = 2 * len(levels)
    text = [TITLE_LINE, NOTICE_LINE, "",
            "Reading %s file. - Okay!" % area["source"],
            "Total Security Levels: " + count(len(levels)),
            area["totals"] + count(records_read(entries, area))]
    text += ["Now making %s for security level: %s" % (area["progress"], level.decode("latin-1"))
             for level in levels]
    text += ["", "Wrote %d display files for %d security level%s." % (
        files, len(levels), "" if len(levels) == 1 else "s"),
        "Press any key to continue....."]
    assert all(len(row) <= 79 for row in text)
    screen = (text + [""])[-SCREEN_ROWS:]  # the cursor's empty row last
    if lines < SCREEN_ROWS:
        blank = [i for i, row in enumerate(screen[:-1]) if row.strip() == ""]
        del screen[blank[-1] if blank else 0]
    return [row.rstrip(" ") for row in screen]


def main():
    if sys.argv[1] == "--run-screen":
        digit, lines, demo = sys.argv[2], int(sys.argv[3]), sys.argv[4]
        sys.stdout.write("".join(row + "\n" for row in run_screen(digit, lines, demo)))
        return
    out = sys.argv[1]
    demo = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo-bbs")
    read, bbs_path, bbs_name, levels, display_dir = read_site(demo)

    os.makedirs(out, exist_ok=True)
    for area in AREAS:
        entries = read_entries(read, demo, bbs_path, area)
        header, footer = read_art(display_dir, area["prefix"])
        for level in levels:
            rows = rows_for(entries, level, area)
            assert all(len(r) == 64 for r in rows)
            clr, plain = display_files(area, bbs_name + area["suffix"], rows, header, footer)
            name = area["prefix"] + level.decode("latin-1")
            with open(os.path.join(out, name + ".CLR"), "wb") as f:
                f.write(clr)
            with open(os.path.join(out, name + ".BBS"), "wb") as f:
                f.write(plain)


if __name__ == "__main__":
    main()
