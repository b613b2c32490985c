#!/usr/bin/env python3
# Writes the expected display files of two levels, by hand, line by line, so that the
# writer's test compares its output against bytes it did not produce itself.
# Inputs (the same as in display_writer_test.cpp): BBS name "Night Owl BBS";
#   Sysop level "20": rows (Users, Logs), (Edit the Message Base Setting, Shell),
#                     (View Callers Log, blank)
#   Doors level "10": rows (A Trade Wars 2002, C Legend of the Red Dragon),
#                     (D Global War, G Goodbye and Log Off), (Q Quit to Main Menu, blank)

ESC = b"\x1b"
SHADE_C = ESC + b"[1;34;40m"   # kShadeColour
SHADOW_C = ESC + b"[0;30;40m"  # kShadowColour
RESET_C = ESC + b"[0;37;40m"   # kResetColour

SYSOP = dict(light=ESC + b"[1;37;47m", dark=ESC + b"[0;30;47m", fill=ESC + b"[0;37;47m",
             title=ESC + b"[0;32;47m", row=ESC + b"[0;34;47m")
DOORS = dict(light=ESC + b"[1;36;46m", dark=ESC + b"[0;30;46m", fill=ESC + b"[0;36;46m",
             title=ESC + b"[0;34;46m", row=ESC + b"[0;30;46m")

SH, BAR, HL = b"\xb1", b"\xb3", b"\xc4"
TL, TR, BL, BR = b"\xda", b"\xbf", b"\xc0", b"\xd9"
SP = b" "
CRLF = b"\r\n"

SYSOP_TITLE = b"Night Owl BBS Sysop Menu"  # 24 characters: 20 spaces each side
DOORS_TITLE = b"Night Owl BBS Doors Menu"

SYSOP_ROWS = [
    b" Users" + SP * 26 + b" Logs" + SP * 27,
    b" Edit the Message Base Setting" + SP * 2 + b" Shell" + SP * 26,
    b" View Callers Log" + SP * 15 + SP * 32,
]
DOORS_ROWS = [
    b" (A)" + b"." * 12 + b"Trade Wars 2002 " + b" (C)" + b"." * 3 + b"Legend of the Red Dragon ",
    b" (D)" + b"." * 17 + b"Global War " + b" (G)" + b"." * 8 + b"Goodbye and Log Off ",
    b" (Q)" + b"." * 10 + b"Quit to Main Menu " + SP * 32,
]


def colour_file(c, title, rows, doors):
    left, right = (64 - len(title) + 1) // 2, (64 - len(title)) // 2
    lines = [b"\x0c\x02\x03"]
    lines += [b""] * (10 - len(rows))
    lines.append(SP + SHADE_C + SH * 74 + SHADOW_C)
    lines.append(SP + SHADE_C + SH * 4 + c["light"] + TL + HL * 64 + c["dark"] + TR + SHADE_C + SH * 4 + SHADOW_C)
    lines.append(SP + SHADE_C + SH * 4 + c["light"] + BAR + c["fill"] + SP * left + c["title"] + title + c["fill"] + SP * right + c["dark"] + BAR + SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C)
    lines.append(SP + SHADE_C + SH * 4 + c["light"] + BAR + SP * 64 + c["dark"] + BAR + SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C)
    for row in rows:
        if doors:
            lines.append(SP + SHADE_C + SH * 4 + c["light"] + BAR + c["row"] + row + BAR + SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C)
        else:
            lines.append(SP + SHADE_C + SH * 4 + c["light"] + BAR + c["row"] + row + c["dark"] + BAR + SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C)
    lines.append(SP + SHADE_C + SH * 4 + c["light"] + BL + c["dark"] + HL * 64 + BR + SHADOW_C + SP * 2 + SHADE_C + SH * 2 + SHADOW_C)
    lines.append(SP + SHADE_C + SH * 6 + SHADOW_C + SP * 66 + SHADE_C + SH * 2 + SHADOW_C)
    if doors:
        lines.append(SP + SHADE_C + SH * 74 + SHADOW_C)
        lines.append(RESET_C)
    else:
        lines.append(SP + SHADE_C + SH * 74 + RESET_C)
    return b"".join(line + CRLF for line in lines)


def plain_file(title, rows, doors):
    left, right = (64 - len(title) + 1) // 2, (64 - len(title)) // 2
    lines = [b"\x0c\x02\x03"]
    lines += [b""] * (10 - len(rows))
    lines.append(SP + SH * 74)
    lines.append(SP + SH * 4 + TL + HL * 64 + TR + SH * 4)
    lines.append(SP + SH * 4 + BAR + SP * left + title + SP * right + BAR + SP * 2 + SH * 2)
    lines.append(SP + SH * 4 + BAR + SP * 64 + BAR + SP * 2 + SH * 2)
    for row in rows:
        lines.append(SP + SH * 4 + BAR + row + BAR + SP * 2 + SH * 2)
    lines.append(SP + SH * 4 + BL + HL * 64 + BR + SP * 2 + SH * 2)
    lines.append(SP + SH * 6 + SP * 66 + SH * 2)
    lines.append(SP + SH * 74)
    if doors:
        lines.append(b"")
    return b"".join(line + CRLF for line in lines)


for row in SYSOP_ROWS + DOORS_ROWS:
    assert len(row) == 64, row

with open("SOP20.CLR", "wb") as f:
    f.write(colour_file(SYSOP, SYSOP_TITLE, SYSOP_ROWS, doors=False))
with open("SOP20.BBS", "wb") as f:
    f.write(plain_file(SYSOP_TITLE, SYSOP_ROWS, doors=False))
with open("SFDR10.CLR", "wb") as f:
    f.write(colour_file(DOORS, DOORS_TITLE, DOORS_ROWS, doors=True))
with open("SFDR10.BBS", "wb") as f:
    f.write(plain_file(DOORS_TITLE, DOORS_ROWS, doors=True))
