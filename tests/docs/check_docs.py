#!/usr/bin/env python3
"""Checks the sysop's text files against their rules and the manual against the program.

PNLWRT.DOC, WHATSNEW.TXT and the sample PNLWRT.CFG files: CR LF line ends, lines of at
most 79 columns, printable ASCII (plus code page 437 box and rule characters in the
manual). FILE_ID.DIZ: at most 10 lines of at most 45 columns, printable ASCII, CR LF.
Every program text the manual quotes (a line "    | text") must be found in the string
literals of the program's source, so the manual cannot drift from the screens; and the
other way, every message the source forms (a literal and what is joined to it with "+"
or .append(), a value standing where the manual writes <placeholder>) must stand in one
of the manual's quotes, so a new warning cannot go unmentioned (the few texts that are
not messages are listed, with why, in NOT_MESSAGES). With
--version, every file that states the version states that one, the Debian changelog's
newest entry included. Every option a program's source names (a "--word" in the string
literals of its command line) must be explained in its man page, in PNLWRT.DOC and, for
panelwright, in the README; both man pages must be groff-clean.

  check_docs.py [--root DIR] [--src DIR] [--version X.Y.Z]
  check_docs.py --text FILE...   (only the line-end, width and byte rules, for files
                                  taken out of a package)

Prints one line per check and closes with "N passed, N failed"; exits 1 on a failure.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

MAX_COLUMNS = 79
DIZ_MAX_LINES = 10
DIZ_MAX_COLUMNS = 45
# The manual's quoting convention: four spaces, a bar, a space, the program's words.
QUOTE_LINE = re.compile(rb"^    \| (.*)$")
# Inside a quote, <lower-case words> stands for what the program fills in.
PLACEHOLDER = re.compile(rb"<[a-z][a-z ]*>")
# Code page 437 single and double line drawing, shades and blocks: 0xB0 to 0xDF.
CP437_DRAWING = set(range(0xB0, 0xE0))


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {name}")
            for problem in problems[:20]:
                print(f"     {problem}")
            if len(problems) > 20:
                print(f"     ... and {len(problems) - 20} more")
        else:
            self.passed += 1
            print(f"ok   {name}")


def split_crlf_lines(data):
    """The lines of `data` and the problems with its line ends (each must be CR LF)."""
    problems = []
    if not data:
        return [], ["the file is empty"]
    if not data.endswith(b"\r\n"):
        problems.append("the last line does not end in CR LF")
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if b"\n" in line or b"\r" in line:
            problems.append(f"line {number}: a CR or LF that is not part of CR LF")
    return lines, problems


def text_file_problems(data, max_columns=MAX_COLUMNS, drawing=False, max_lines=None):
    lines, problems = split_crlf_lines(data)
    if max_lines is not None and len(lines) > max_lines:
        problems.append(f"{len(lines)} lines; at most {max_lines} are allowed")
    for number, line in enumerate(lines, 1):
        line = line.replace(b"\r", b"").replace(b"\n", b"")
        if len(line) > max_columns:
            problems.append(f"line {number}: {len(line)} columns, more than {max_columns}")
        for byte in line:
            if 0x20 <= byte <= 0x7E or (drawing and byte in CP437_DRAWING):
                continue
            problems.append(f"line {number}: byte 0x{byte:02X} is not allowed")
            break
        if line.endswith(b" "):
            problems.append(f"line {number}: trailing blank")
    return problems


def decode_escape(text, i):
    """The byte of the escape sequence at text[i] (just after the backslash) and the
    index after it."""
    simple = {"n": 10, "r": 13, "t": 9, "a": 7, "b": 8, "f": 12, "v": 11, "0": 0,
              "\\": 92, '"': 34, "'": 39, "?": 63}
    ch = text[i]
    if ch == "x":
        j = i + 1
        while j < len(text) and text[j] in "0123456789abcdefABCDEF":
            j += 1
        return [int(text[i + 1:j], 16) & 0xFF], j
    if ch in "01234567":
        j = i
        while j < len(text) and j < i + 3 and text[j] in "01234567":
            j += 1
        return [int(text[i:j], 8) & 0xFF], j
    if ch in simple:
        return [simple[ch]], i + 1
    return [ord(ch) & 0xFF], i + 1


def string_literals(source):
    """The string literals of C++ `source` as bytes, adjacent literals joined, comments
    and character literals skipped."""
    literals = []
    current = None  # bytes of the literal being joined, or None
    i = 0
    n = len(source)
    while i < n:
        ch = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
            continue
        if source.startswith("/*", i):
            end = source.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', source[i:])
        if raw and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            start = i + raw.end()
            end = source.find(close, start)
            end = n if end < 0 else end
            body = source[start:end].encode("latin-1", "replace")
            current = body if current is None else current + body
            i = end + len(close)
            continue
        if ch == '"':
            body = bytearray()
            i += 1
            while i < n and source[i] != '"':
                if source[i] == "\\":
                    values, i = decode_escape(source, i + 1)
                    body.extend(values)
                else:
                    body.extend(source[i].encode("latin-1", "replace"))
                    i += 1
            i += 1
            current = bytes(body) if current is None else current + bytes(body)
            continue
        if ch == "'":
            i += 1
            while i < n and source[i] != "'":
                i += 2 if source[i] == "\\" else 1
            i += 1
        elif ch.isspace():
            i += 1
            continue
        else:
            i += 1
        if current is not None:
            literals.append(current)
            current = None
    if current is not None:
        literals.append(current)
    return literals


def program_literals(src_dir):
    literals = set()
    for path in sorted(src_dir.rglob("*")):
        if path.suffix not in (".cpp", ".h") or path.stem.endswith("_test"):
            continue
        # The tests' own helpers are not the program.
        if "for_tests" in path.stem or path.stem.startswith("test_support"):
            continue
        if "testing" in path.relative_to(src_dir).parts:
            continue
        literals.update(string_literals(path.read_text(encoding="latin-1")))
    return literals


def manual_quotes(data):
    """(line number, quoted text) of every quoted program text in the manual."""
    quotes = []
    for number, line in enumerate(data.split(b"\r\n"), 1):
        match = QUOTE_LINE.match(line)
        if match:
            quotes.append((number, match.group(1)))
    return quotes


def made_of_literals(piece, joined):
    """Whether `piece` is the program's text: found within one literal, or the end of
    one literal, whole literals and the start of another, as a message joined from
    pieces at run time reads. `joined` is every literal between NUL bytes."""
    if piece in joined:
        return True
    n = len(piece)
    # reach[j]: piece[:j] is the end of a literal followed by whole literals.
    reach = [False] * (n + 1)
    for j in range(1, n):
        reach[j] = piece[:j] + b"\0" in joined
    for i in range(1, n):
        if not reach[i]:
            continue
        if b"\0" + piece[i:] in joined:
            return True
        for j in range(i + 1, n):
            if b"\0" + piece[i:j] + b"\0" in joined:
                reach[j] = True
    return False


def quote_problems(quotes, literals):
    """A quote matches when each of its pieces between placeholders is the program's
    text (made_of_literals; a long text may go on in a second quoted line, broken at a
    blank, so each line's pieces are looked up on their own)."""
    problems = []
    joined = b"\0" + b"\0".join(sorted(literals)) + b"\0"
    for number, text in quotes:
        pieces = [p for p in PLACEHOLDER.split(text) if p.strip()]
        if not pieces or not any(re.search(rb"[A-Za-z]{2}", p) for p in pieces):
            problems.append(f"line {number}: a quote without the program's words")
            continue
        for piece in pieces:
            if not made_of_literals(piece, joined):
                shown = piece.decode("latin-1")
                problems.append(f"line {number}: \"{shown}\" is not in the program's source")
    return problems


def version_problems(root, version):
    problems = []
    wanted = {
        "FILE_ID.DIZ": lambda t: t.split(b"\r\n")[0],
        "WHATSNEW.TXT": lambda t: t,
        "PNLWRT.DOC": lambda t: t,
        "man/panelwright.1": lambda t: next((l for l in t.split(b"\n")
                                             if l.startswith(b".TH")), b""),
    }
    for name, part in wanted.items():
        path = root / name
        if not path.exists():
            problems.append(f"{name}: missing")
            continue
        if version.encode() not in part(path.read_bytes()):
            problems.append(f"{name}: does not state version {version}")
    # The Debian package is built from the newest changelog entry: "panelwright (X.Y.Z-N)".
    changelog = root / "debian" / "changelog"
    if not changelog.exists():
        problems.append("debian/changelog: missing")
    else:
        first = changelog.read_bytes().split(b"\n")[0]
        if not re.match(rb"panelwright \(" + re.escape(version.encode()) + rb"-\d+\) ", first):
            problems.append(f"debian/changelog: does not state version {version} in its "
                            f"newest entry")
    # The newest entry of WHATSNEW.TXT comes first and is this version.
    whatsnew = (root / "WHATSNEW.TXT").read_bytes() if (root / "WHATSNEW.TXT").exists() else b""
    versions = re.findall(rb"\b(\d+\.\d+\.\d+)\b", whatsnew)
    if versions and versions[0] != version.encode():
        problems.append(f"WHATSNEW.TXT: its first entry is {versions[0].decode()}, "
                        f"not {version}")
    return problems


def man_page_problems(root, name="panelwright.1"):
    page = root / "man" / name
    if not page.exists():
        return [f"man/{name} is missing"]
    groff = shutil.which("groff")
    if groff is None:
        return []  # reported as a skip by the caller
    result = subprocess.run([groff, "-man", "-ww", "-z", str(page)], capture_output=True)
    messages = (result.stdout + result.stderr).decode("latin-1").splitlines()
    if result.returncode != 0 and not messages:
        messages = [f"groff ended with status {result.returncode}"]
    return messages


# Each program: the source of its command line, and the texts that must explain every
# option it takes.
OPTION_DOCS = {
    "panelwright": ("app/command_line.cpp", ["man/panelwright.1", "PNLWRT.DOC", "README.md"]),
    "pwview": ("viewer/command_line.cpp", ["man/pwview.1", "PNLWRT.DOC"]),
}
LONG_OPTION = re.compile(rb"(?<![\w-])--[a-z][a-z-]*")


def option_problems(root, src):
    problems = []
    for program, (source, docs) in OPTION_DOCS.items():
        path = src / source
        if not path.exists():
            problems.append(f"{program}: {source} is missing")
            continue
        options = set()
        for literal in string_literals(path.read_text(encoding="latin-1")):
            options.update(LONG_OPTION.findall(literal))
        if not options:
            problems.append(f"{program}: no option found in {source}")
        for doc in docs:
            doc_path = root / doc
            if not doc_path.exists():
                problems.append(f"{doc} is missing")
                continue
            # groff writes a hyphen as "\-".
            text = doc_path.read_bytes().replace(b"\\-", b"-")
            for option in sorted(options):
                if not re.search(rb"(?<![\w-])" + re.escape(option) + rb"(?![\w-])", text):
                    problems.append(f"{doc}: {program}'s option {option.decode()} is not explained")
    return problems



# --- The other way: every message the program's source can form is in the manual. ---

# Where a source's texts are not lines the sysop is told, and why; "FILE" for a whole
# file, "FILE:NAME" for the function or constant NAME in it.
NOT_MESSAGES = {
    "viewer/menu_html.cpp": "the page's HTML; what the page flags is quoted from menu_page",
    "app/command_line.cpp:usageText": "the usage, which --help prints in full",
    "viewer/command_line.cpp:usageSynopsis": "the usage, which --help prints in full",
    "viewer/command_line.cpp:kUsageHead": "the usage, which --help prints in full",
    "viewer/command_line.cpp:kUsageTail": "the usage, which --help prints in full",
    "platform/command_forms.h:kHelpUsageLine": "a line of the usage",
    "app/main_menu.cpp": "the menu, its help pages and the prompt: screens read where shown",
    "display/area_table.h": "the areas' names and titles, parts of other lines",
}
TOKEN = re.compile(rb"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<pre>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\ ]{0,16})\((?P<body>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\d[\w.']*)
  | (?P<punct>::|->|&&|\|\||[-+*/%<>=!]=|<<|>>|\+\+|--|.)
""", re.X | re.S | re.M)
HOLE = "\x01"  # stands for what the program fills in at run time


def tokens(source):
    """(kind, value) of C++ `source`: "str" with the literal's bytes (adjacent literals
    joined), "id", "num", "op"; comments and preprocessor lines left out."""
    out = []
    for m in TOKEN.finditer(source):
        kind = m.lastgroup
        if kind in ("space", "comment", "pre", "char"):
            continue
        if kind in ("raw", "delim", "body"):
            value = m.group("body")
            kind = "str"
        elif kind == "string":
            text = m.group("string")
            text = text[text.index(b'"') + 1:-1].decode("latin-1")
            body = bytearray()
            i = 0
            while i < len(text):
                if text[i] == "\\":
                    values, i = decode_escape(text, i + 1)
                    body.extend(values)
                else:
                    body.extend(text[i].encode("latin-1"))
                    i += 1
            value = bytes(body)
            kind = "str"
        else:
            value = m.group(kind)
            kind = {"ident": "id", "number": "num", "punct": "op"}[kind]
        if kind == "str" and out and out[-1][0] == "str":
            out[-1] = ("str", out[-1][1] + value)
        else:
            out.append((kind, value))
    return out


CLOSE = {b"(": b")", b"[": b"]", b"{": b"}"}
KEYWORDS = {b"if", b"for", b"while", b"switch", b"catch", b"return", b"sizeof", b"decltype"}
PRINTF_FIELD = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:l|ll|z|h)?[sdiuxc]")


def skip_group(toks, i):
    """The index after the bracketed group that opens at toks[i]."""
    opening = toks[i][1]
    depth = 0
    while i < len(toks):
        kind, value = toks[i]
        if kind == "op" and value == opening:
            depth += 1
        elif kind == "op" and value == CLOSE[opening]:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def operand(toks, i):
    """The operand of a "+" chain that starts at toks[i]: (its text, with HOLE for what
    is made at run time, and the index after it). A literal is its text; std::string of
    a literal is the literal; anything else is a hole."""
    kind, value = toks[i]
    if kind == "str":
        return value.decode("latin-1"), i + 1
    if kind == "id" and value in (b"std", b"string"):
        j = i
        while j + 1 < len(toks) and toks[j][0] in ("id", "op") and toks[j][1] in (
                b"std", b"::", b"string", b"string_view"):
            j += 1
        if (toks[j][1] == b"(" and j + 2 < len(toks) and toks[j + 1][0] == "str"
                and toks[j + 2][1] == b")"):
            return toks[j + 1][1].decode("latin-1"), j + 3
    # A name, with what follows it: members, calls, indexes; or a bracketed group.
    j = i
    while j < len(toks):
        kind, value = toks[j]
        if kind == "op" and value in (b"(", b"["):
            j = skip_group(toks, j)
        elif kind in ("id", "num") or (kind == "op" and value in (b"::", b".", b"->")):
            j += 1
        else:
            break
        if j < len(toks) and toks[j][1] == b".append":
            break
    return HOLE, max(j, i + 1)


def message_forms(toks):
    """(index, form) of every text the tokens join: literals and what is added to them
    with "+" or .append(), HOLE where a value comes in."""
    forms = []
    i = 0
    used = set()
    while i < len(toks):
        if toks[i][0] != "str" or i in used:
            i += 1
            continue
        # Back to the start of the chain: operands joined by "+" (a literal made a
        # std::string first is that operand).
        start = i
        if (i >= 4 and toks[i - 1] == ("op", b"(") and toks[i - 2][1] in (b"string", b"string_view")
                and toks[i - 3] == ("op", b"::") and toks[i - 4] == ("id", b"std")
                and i + 1 < len(toks) and toks[i + 1] == ("op", b")")):
            start = i - 4
        while start >= 2 and toks[start - 1] == ("op", b"+"):
            j = start - 2
            # the previous operand ends at j: a name, a call or a literal
            if toks[j][0] == "str":
                start = j
                continue
            depth = 0
            while j >= 0:
                kind, value = toks[j]
                if kind == "op" and value in (b")", b"]"):
                    depth += 1
                elif kind == "op" and value in (b"(", b"["):
                    depth -= 1
                    if depth < 0:
                        break
                elif depth == 0 and (value in KEYWORDS or not (
                        kind in ("id", "num") or value in (b"::", b".", b"->"))):
                    break
                j -= 1
            start = j + 1
        text = ""
        k = start
        while k < len(toks):
            piece, k = operand(toks, k)
            text += piece
            # .append(X) goes on the chain
            while (k + 2 < len(toks) and toks[k] == ("op", b".")
                   and toks[k + 1] == ("id", b"append") and toks[k + 2] == ("op", b"(")):
                end = skip_group(toks, k + 2)
                inner = toks[k + 3:end - 1]
                text += inner[0][1].decode("latin-1") if (
                    len(inner) == 1 and inner[0][0] == "str") else HOLE
                k = end
            if k < len(toks) and toks[k] == ("op", b"+"):
                k += 1
                continue
            break
        for n in range(start, k):
            if toks[n][0] == "str":
                used.add(n)
        forms.append((start, text))
        i += 1
    return forms


def context_names(toks):
    """For each token, the function or constant it belongs to (empty at none)."""
    names = []
    stack = []  # per open brace: the name it gives its contents
    declared = b""
    for i, (kind, value) in enumerate(toks):
        current = stack[-1] if stack else b""
        if kind == "op" and value == b"{":
            name = current
            # a function's body: "NAME(...) [const|noexcept|override|-> T] {"
            j = i - 1
            while j >= 0 and toks[j][0] == "id" and toks[j][1] in (b"const", b"noexcept", b"override"):
                j -= 1
            if j >= 0 and toks[j] == ("op", b")"):
                depth = 0
                while j >= 0:
                    if toks[j] == ("op", b")"):
                        depth += 1
                    elif toks[j] == ("op", b"("):
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                if j > 0 and toks[j - 1][0] == "id" and toks[j - 1][1] not in KEYWORDS:
                    name = toks[j - 1][1]
            elif declared and not current:
                name = declared
            stack.append(name)
        elif kind == "op" and value == b"}":
            if stack:
                stack.pop()
        elif kind == "op" and value == b"=" and not current and i > 0 and toks[i - 1][0] == "id":
            declared = toks[i - 1][1]
        elif kind == "op" and value == b";" and not current:
            declared = b""
        names.append((stack[-1] if stack else b"") or declared)
    return names


def is_message(form):
    """Whether a form reads as words for the sysop: two words with letters at least (a
    file name, a path or a format of the system's is one)."""
    words = [w for w in form.replace(HOLE, " ").split() if re.search(r"[A-Za-z]{2}", w)]
    return len(words) >= 2


def program_messages(src_dir):
    """(where, form) of every message form in the program's sources."""
    found = []
    for path in sorted(src_dir.rglob("*")):
        if path.suffix not in (".cpp", ".h") or "test" in path.stem:
            continue
        relative = path.relative_to(src_dir).as_posix()
        if "testing" in relative.split("/") or relative in NOT_MESSAGES:
            continue
        toks = tokens(path.read_bytes())
        names = context_names(toks)
        # A compile-time check's text is for the programmer.
        for_programmer = set()
        for n, tok in enumerate(toks):
            if tok == ("id", b"static_assert") and n + 1 < len(toks):
                for_programmer.update(range(n, skip_group(toks, n + 1)))
        for index, form in message_forms(toks):
            if index in for_programmer:
                continue
            form = PRINTF_FIELD.sub(HOLE, form)
            name = names[index].decode("latin-1")
            if f"{relative}:{name}" in NOT_MESSAGES or not is_message(form):
                continue
            found.append((f"{relative}{':' + name if name else ''}", form))
    return found


def quote_blocks(data):
    """The manual's quotes, each run of quoted lines joined with blanks: a text may go
    on in a second quoted line."""
    blocks = []
    current = None
    for line in data.split(b"\r\n"):
        match = QUOTE_LINE.match(line)
        if match:
            text = match.group(1).decode("latin-1")
            current = text if current is None else current + " " + text
        elif current is not None:
            blocks.append(current)
            current = None
    if current is not None:
        blocks.append(current)
    return blocks


def form_pattern(form):
    """A form as a pattern over the manual's quotes: its words as they stand (a blank
    or a line break between them alike), anything where the program fills in."""
    parts = []
    for piece in form.split(HOLE):
        words = re.split(r"\s+", piece)
        parts.append(r"\s+".join(re.escape(w) for w in words))
    return ".*?".join(parts)


def unquoted_messages(messages, blocks):
    problems = []
    for where, form in messages:
        pattern = re.compile(form_pattern(form.strip()))
        if not any(pattern.search(block) for block in blocks):
            shown = form.replace(HOLE, "<...>").replace("\n", "\\n")
            problems.append(f"{where}: \"{shown}\" is not quoted in PNLWRT.DOC")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = pathlib.Path(__file__).resolve().parent
    parser.add_argument("--root", type=pathlib.Path, default=here.parent.parent)
    parser.add_argument("--src", type=pathlib.Path)
    parser.add_argument("--version")
    parser.add_argument("--text", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    report = Report()

    if args.text:
        for path in args.text:
            if not path.exists():
                report.check(f"{path}: present", [f"{path} is missing"])
                continue
            if path.name.upper() == "FILE_ID.DIZ":
                problems = text_file_problems(path.read_bytes(), DIZ_MAX_COLUMNS,
                                              max_lines=DIZ_MAX_LINES)
            else:
                drawing = path.name.upper() == "PNLWRT.DOC"
                problems = text_file_problems(path.read_bytes(), drawing=drawing)
            report.check(f"{path}: CR LF, width and bytes", problems)
        print(f"{report.passed} passed, {report.failed} failed")
        return 1 if report.failed else 0

    root = args.root.resolve()
    src = (args.src or root / "src").resolve()
    files = {
        "PNLWRT.DOC": dict(drawing=True),
        "WHATSNEW.TXT": {},
        "FILE_ID.DIZ": dict(max_columns=DIZ_MAX_COLUMNS, max_lines=DIZ_MAX_LINES),
        "packaging/PNLWRT.CFG": {},
        "packaging/windows/PNLWRT.CFG": {},
    }
    for name, rules in files.items():
        path = root / name
        if not path.exists():
            report.check(f"{name}: CR LF, width and bytes", [f"{name} is missing"])
            continue
        report.check(f"{name}: CR LF, width and bytes", text_file_problems(path.read_bytes(),
                                                                           **rules))

    manual = root / "PNLWRT.DOC"
    if manual.exists():
        quotes = manual_quotes(manual.read_bytes())
        literals = program_literals(src)
        problems = quote_problems(quotes, literals)
        if not quotes:
            problems.append("the manual quotes no program text")
        report.check(f"PNLWRT.DOC: {len(quotes)} quoted program texts found in {src.name}/",
                     problems)
        messages = program_messages(src)
        report.check(f"{src.name}/: each of {len(messages)} message forms quoted in PNLWRT.DOC",
                     unquoted_messages(messages, quote_blocks(manual.read_bytes())))

    report.check("every option explained in the man pages, PNLWRT.DOC and the README",
                 option_problems(root, src))

    if shutil.which("groff"):
        report.check("man/panelwright.1: groff -man -ww -z clean", man_page_problems(root))
        report.check("man/pwview.1: groff -man -ww -z clean",
                     man_page_problems(root, "pwview.1"))
    else:
        print("skip man/panelwright.1: groff is not installed")

    if args.version:
        report.check(f"version {args.version} stated alike", version_problems(root, args.version))

    print(f"{report.passed} passed, {report.failed} failed")
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
