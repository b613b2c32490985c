#!/usr/bin/env python3
# pwview on files that are no display files and on hostile BBS files: each ends with its
# status and one clear line on stderr, within a bounded amount of memory (the largest
# resident size of the children waited for, which only grows: a case that passes the
# limit is the first one seen above it).
# Each run has a deadline of its own, runs in a process group of its own and dies with
# this script: it is ended whatever happens (a run past its deadline, this script
# stopped by a signal or killed by the test runner's limit), so no pwview is ever left
# behind at work.
#
# Usage: hostile_test.py PWVIEW
import atexit
import ctypes
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

PWVIEW = sys.argv[1]
LIMIT_KB = 96 * 1024
# Each case takes well under a second; a hang is stopped and named long before the
# test's own limit.
DEADLINE_SECONDS = int(os.environ.get("PW_RUN_DEADLINE", "30"))
work = tempfile.mkdtemp(prefix="pwview-hostile-")
rng = random.Random(11)
running = set()  # process groups of the runs under way


def end_runs():
    for group in list(running):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
        running.discard(group)


def clean_up():
    end_runs()
    shutil.rmtree(work, ignore_errors=True)


def stopped(number, _frame):
    clean_up()
    print(f"hostile: stopped by signal {number}")
    os._exit(128 + number)


PR_SET_PDEATHSIG = 1
libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


atexit.register(clean_up)
for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(number, stopped)


def write(name, data):
    path = os.path.join(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def run(args, status, says):
    child = subprocess.Popen([PWVIEW, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True,
                             preexec_fn=die_with_parent)
    running.add(child.pid)
    try:
        _, stderr = child.communicate(timeout=DEADLINE_SECONDS)
    except subprocess.TimeoutExpired:
        end_runs()
        child.communicate()
        print(f"pwview {' '.join(args)}: did not end within {DEADLINE_SECONDS} s; stopped")
        return False
    finally:
        end_runs()  # anything the run left in its group
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    err = stderr.decode(errors="replace")
    lines = err.splitlines()
    problems = []
    if child.returncode != status:
        problems.append(f"status {child.returncode}, expected {status}")
    if status != 0 and (len(lines) != 1 or not lines[0].startswith("pwview: ") or says not in err):
        problems.append(f"stderr {err!r}, expected one line with {says!r}")
    if peak > LIMIT_KB:
        problems.append(f"{peak} KB at most in memory, expected at most {LIMIT_KB}")
    for p in problems:
        print(f"pwview {' '.join(args)}: {p}")
    return not problems


noise = bytes(rng.randrange(256) for _ in range(1 << 20))
cases = [
    (["/dev/zero"], 2, "bytes past the first 256 KiB left out"),
    ([write("noise.CLR", noise)], 2, "not all of it is a display file"),
    ([write("long.CLR", b"A" * (16 << 20))], 2, "rows that scrolled away left out"),
    ([write("lines.CLR", b"x\r\n" * 100000)], 2, "rows that scrolled away left out"),
    ([write("esc.CLR", b"\x1b[2J\x1b[?25l\x1b]0;title\x07\x1b[" + b"9" * 5000 + b"m")], 2,
     "escape sequences drawn as nothing: ESC[?25l, ESC], ESC[999"),
    ([os.path.join(work, "missing.CLR")], 1, "No such file"),
    ([work], 1, "Is a directory"),
]
ok = all([run(*c) for c in cases])

# A BBS whose files are noise: the page is still written, the noise reported on it.
bbs = os.path.join(work, "bbs")
write("bbs/PNLWRT.CFG", b"data\r\nscreens\r\nNoise BBS\r\n")
write("bbs/data/DAILYLMT.DAT", b"".join(b"%d,%s\r\n" % (i, noise[i * 50:i * 50 + 40])
                                        for i in range(150)))
for name in ("SFMAIN.MNU", "SFMSG.MNU", "SFFILE.MNU", "SFSYSOP.MNU", "SFDOOR.MNU"):
    write("bbs/data/" + name, bytes(rng.randrange(256) for _ in range(200000)))
for level in range(0, 150, 3):
    write(f"bbs/screens/MAIN{level}.CLR", noise[level * 1000:] + b"\r\n" * 500)
ok = run(["--html", bbs], 2, "flagged on the page") and ok
if not os.path.getsize(os.path.join(bbs, "menus.html")):
    print("the page of the noisy BBS is empty")
    ok = False
ok = run(["--html", os.path.join(work, "nowhere")], 1, "PNLWRT.CFG") and ok
print("hostile: " + ("ok" if ok else "FAILED"))
sys.exit(0 if ok else 1)
