#!/usr/bin/env python3
# Drives one whole session of the program in a pseudo-terminal (menu, one area run,
# Exit), counts the bytes the program writes to the terminal, and replays them on a
# small 80 x 25 screen to find the distinct screens the operator was shown.
#
# usage: pty_session.py PROGRAM WORKDIR AREA_DIGIT
# prints: terminal_bytes screen_bytes distinct_screens
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

ROWS, COLS = 25, 80
IDLE_SECONDS = 0.3       # no output this long: the program waits for a key
STEP_TIMEOUT = 120.0


class Screen:
    """Just enough of a terminal for the program's frames: cursor moves, erase, SGR."""

    def __init__(self):
        self.cells = [[(' ', 0) for _ in range(COLS)] for _ in range(ROWS)]
        self.row = self.col = 0
        self.attr = 0
        self.pending = b''

    def feed(self, data):
        data = self.pending + data
        self.pending = b''
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                if i + 1 >= n:
                    self.pending = data[i:]
                    return
                if data[i + 1] != ord('['):
                    i += 2
                    continue
                j = i + 2
                while j < n and not (0x40 <= data[j] <= 0x7E):
                    j += 1
                if j >= n:
                    self.pending = data[i:]
                    return
                self.csi(data[i + 2:j].decode('ascii', 'replace'), chr(data[j]))
                i = j + 1
            elif b == 0x0D:
                self.col = 0
                i += 1
            elif b == 0x0A:
                self.row = min(self.row + 1, ROWS - 1)
                i += 1
            elif b == 0x08:
                self.col = max(self.col - 1, 0)
                i += 1
            elif b < 0x20:
                i += 1
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > n:
                    self.pending = data[i:]
                    return
                self.put(data[i:i + length].decode('utf-8', 'replace'))
                i += length

    def put(self, ch):
        self.cells[self.row][self.col] = (ch, self.attr)
        self.col = min(self.col + 1, COLS - 1)  # the program turns autowrap off

    def csi(self, params, final):
        if params.startswith('?'):
            return
        numbers = [int(p) if p.isdigit() else 0 for p in params.split(';')] if params else []
        if final == 'H':
            r = numbers[0] if numbers and numbers[0] else 1
            c = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.col = min(r, ROWS) - 1, min(c, COLS) - 1
        elif final == 'J' and numbers and numbers[0] == 2:
            self.cells = [[(' ', self.attr) for _ in range(COLS)] for _ in range(ROWS)]
        elif final == 'K':
            for c in range(self.col, COLS):
                self.cells[self.row][c] = (' ', self.attr)
        elif final == 'm':
            self.attr = hash(params) if params not in ('', '0') else 0

    def text(self):
        """The screen as the least text that shows it: each row up to its last cell that
        is not a default blank, in UTF-8, with a line end."""
        lines = []
        for row in self.cells:
            end = COLS
            while end > 0 and row[end - 1] == (' ', 0):
                end -= 1
            lines.append(''.join(ch for ch, _ in row[:end]))
        while lines and not lines[-1]:
            lines.pop()
        return '\n'.join(lines).encode('utf-8') + b'\n'


def main():
    program, workdir, digit = sys.argv[1], sys.argv[2], sys.argv[3]
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        env = dict(os.environ, TERM='xterm', LANG='C.UTF-8', LC_ALL='C.UTF-8')
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLS, 0, 0))

    screen = Screen()
    total = 0
    snapshots = []
    finished = False

    def pump(until_idle):
        nonlocal total, finished
        deadline = time.monotonic() + STEP_TIMEOUT
        last = time.monotonic()
        while not finished and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b''
                if not data:
                    finished = True
                    break
                total += len(data)
                screen.feed(data)
                last = time.monotonic()
            elif until_idle and time.monotonic() - last >= IDLE_SECONDS:
                break
        snapshots.append(screen.text())

    pump(True)                                  # the main menu
    for key, wait_text in ((digit, None), ('y', 'Press any key'), (' ', None), ('7', None)):
        os.write(fd, key.encode())
        pump(True)
        if wait_text:
            deadline = time.monotonic() + STEP_TIMEOUT
            while wait_text.encode() not in screen.text() and time.monotonic() < deadline:
                pump(True)
    pump(False)                                 # Exit: its pause, then the end
    os.waitpid(pid, 0)

    distinct = list(dict.fromkeys(snapshots))
    print(total, sum(len(s) for s in distinct), len(distinct))


if __name__ == '__main__':
    main()
