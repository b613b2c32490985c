#!/usr/bin/env python3
"""A writer that saves DAILYLMT.DAT in place, as DOS programs do (opened with
truncation, half written, a pause, the rest written), saving again and again while
copies of the program start one after another and clean the file. After each save the
file must hold that save, or its cleaned form: never an older save (a save lost) and
never half of one (a half file). Run with the read lease the system gives, or without
it (PW_FAIL_LEASE through the shim), when the settle check must keep every save.

Prints the saves tried, lost and half, the start-ups, and how often a start-up's
cleaning was seen in place.

Usage: saving_writer_test.py PROGRAM SHIM SANITIZED lease|nolease [SAVES]
"""
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM, SHIM = (os.path.abspath(p) for p in sys.argv[1:3])
SANITIZED, MODE = sys.argv[3:5]
SAVES = int(sys.argv[5]) if len(sys.argv) > 5 else 200
PAUSE = 0.015  # between the two writes of one save
LEVELS = 40  # lines of each save: enough that half a file is a file of its own


def save_bytes(number):
    """Save `number`: every line ends in CR CR LF, which the cleaning makes CR LF."""
    return b"".join(b"%d,5,60,%d\r\r\n" % (10 * (level + 1), number) for level in range(LEVELS))


def cleaned(data):
    return data.replace(b"\r\r", b"\r")


def main():
    if MODE == "nolease" and SANITIZED == "ON":
        print("skipped: the shim does not run inside a sanitizer build")
        return 77
    scratch = tempfile.mkdtemp(prefix="pw-saving.")
    bbs = os.path.join(scratch, "bbs")
    display = os.path.join(scratch, "display")
    os.mkdir(bbs)
    os.mkdir(display)
    with open(os.path.join(scratch, "PNLWRT.CFG"), "wb") as cfg:
        cfg.write(b"bbs\r\ndisplay\r\nSaving Test BBS\r\n")
    path = os.path.join(bbs, "DAILYLMT.DAT")
    with open(path, "wb") as f:
        f.write(save_bytes(0))

    env = dict(os.environ)
    if MODE == "nolease":
        env["LD_PRELOAD"] = SHIM
        env["PW_FAIL_LEASE"] = "EACCES"

    done = threading.Event()
    starts = [0]
    statuses = {}

    def start_ups():
        while not done.is_set():
            run = subprocess.run([PROGRAM], cwd=scratch, input=b"7", env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            starts[0] += 1
            statuses[run.returncode] = statuses.get(run.returncode, 0) + 1

    runner = threading.Thread(target=start_ups)
    runner.start()
    lost = half = cleaned_seen = 0
    rng = random.Random(36)
    try:
        for number in range(1, SAVES + 1):
            data = save_bytes(number)
            middle = len(data) // 2
            fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
            os.write(fd, data[:middle])
            time.sleep(PAUSE)
            os.write(fd, data[middle:])
            os.close(fd)
            # Without a lease a cleaning needs the file quiet for a while: now and then
            # the writer leaves it so, so that cleanings run to their end too.
            quiet = 1.5 if MODE == "nolease" and number % 20 == 0 else rng.uniform(0.005, 0.05)
            time.sleep(quiet)
            with open(path, "rb") as f:
                now = f.read()
            if now == cleaned(data):
                cleaned_seen += 1
            elif now != data:
                if now in (data[:middle], cleaned(data[:middle])):
                    half += 1
                else:
                    lost += 1
                print(f"save {number}: the file holds {len(now)} bytes, not the save")
    finally:
        done.set()
        runner.join()
    with open(path, "rb") as f:
        last = f.read()
    final = save_bytes(SAVES)
    if last not in (final, cleaned(final)):
        lost += 1
        print("after the last start-up the file does not hold the last save")
    leftover = [n for n in os.listdir(bbs) if n.endswith(".NEW")]
    subprocess.run(["rm", "-rf", scratch])
    print(f"{MODE}: saves tried {SAVES}, lost {lost}, half files {half}; "
          f"start-ups {starts[0]} (statuses {statuses}); cleaned in place {cleaned_seen}")
    faults = lost + half + len(leftover)
    if leftover:
        print(f"left over: {leftover}")
    if 1 in statuses or 3 in statuses:
        print("a start-up ended with a failure")
        faults += 1
    if cleaned_seen == 0:
        print("no cleaning was ever seen in place: the test did not test")
        faults += 1
    return 1 if faults else 0


sys.exit(main())
