#!/usr/bin/env python3
# Reads a tmux pane as `capture-pane -p -e` gives it and writes it as cells: each row's
# text, then the colours of each of its characters as an fg/bg pair, so that two
# programs that draw the same screen through different terminal code compare equal.
# The terminal's default colours count as light grey on black, the console's own, and
# bold with a dark colour as its bright form. Blank cells show no colours ("..") here:
# tmux does not tell a blank cell written in grey on black from one never written.
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")
WIDTH = 80


def cells(line, state):
    """The (char, fg, bg) cells of one captured line; `state` carries the SGR state."""
    out = []
    pos = 0
    for match in SGR.finditer(line):
        for ch in line[pos:match.start()]:
            out.append((ch, colour(state)))
        pos = match.end()
        params = [int(p) if p else 0 for p in match.group(1).split(";")]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                state.update(fg=None, bg=None, bold=False)
            elif p == 1:
                state["bold"] = True
            elif p == 22:
                state["bold"] = False
            elif 30 <= p <= 37:
                state["fg"] = p - 30
            elif 90 <= p <= 97:
                state["fg"] = p - 90 + 8
            elif p == 39:
                state["fg"] = None
            elif 40 <= p <= 47:
                state["bg"] = p - 40
            elif 100 <= p <= 107:
                state["bg"] = p - 100 + 8
            elif p == 49:
                state["bg"] = None
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                state["fg" if p == 38 else "bg"] = params[i + 2]
                i += 2
            i += 1
    for ch in line[pos:]:
        out.append((ch, colour(state)))
    return out


def colour(state):
    fg = 7 if state["fg"] is None else state["fg"]
    bg = 0 if state["bg"] is None else state["bg"]
    if state["bold"] and fg < 8:
        fg += 8
    return "%x%x" % (fg, bg)


def main():
    state = dict(fg=None, bg=None, bold=False)
    for line in sys.stdin.read().split("\n"):
        row = cells(line, state)
        print("".join(ch for ch, _ in row).rstrip())
        print(" ".join(".." if ch == " " else c for ch, c in row[:WIDTH]).rstrip(". "))


main()
