#!/usr/bin/env python3
# Runs a command on a fresh 80 x 25 pseudo-terminal and ends with its exit status:
# for the Windows tests that need a console, which Wine gives a program whose standard
# handles are a terminal. Nothing is typed on the terminal; what the command shows is
# copied to standard output.
import fcntl
import os
import pty
import struct
import sys
import termios


def main():
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = sys.stdout.buffer
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO: the command and all it started have closed the terminal
            break
        if not data:
            break
        out.write(data)
        out.flush()
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
