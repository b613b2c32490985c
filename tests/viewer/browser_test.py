#!/usr/bin/env python3
# The page of the demo BBS in a real browser: chromium, headless, takes a screenshot, in
# which the Main menu's title row must have the Main area's title colours and its frame
# its colour; and the page's text (the DOM chromium built) must hold the access matrix
# of every area with the marks that the menu rules give, worked out here on their own.
# A copy of the page with a measuring script then tells how chromium laid it out: every
# drawn menu's rows as tall as its font (no descender cut off by the next row, no gap),
# no empty rows above a drawn menu, the "not seen" marks readable against their cells,
# and the needed level in the same font as the command's name.
#
# Usage: browser_test.py PANELWRIGHT PWVIEW DEMO_DIR [SCREENSHOT_COPY]
# Exits 77 (skipped) when no chromium can be run.
import html
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import make_expected as rules  # noqa: E402

PANELWRIGHT, PWVIEW, DEMO = sys.argv[1:4]
COPY = sys.argv[4] if len(sys.argv) > 4 else None
SKIP = 77
WIDTH, HEIGHT = 1400, 3000


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def browser(work, *args):
    exe = shutil.which("chromium") or shutil.which("chromium-browser")
    if not exe:
        skip("chromium is not installed (apt-get install chromium)")
    profile = tempfile.mkdtemp(dir=work, prefix="profile-")
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    try:
        done = subprocess.run([exe, *flags, *args], capture_output=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as e:
        skip(f"chromium could not be run: {e}")
    if done.returncode != 0:
        skip("chromium could not be run: " + done.stderr.decode(errors="replace")[-300:])
    return done.stdout


def png_pixels(data):
    """RGB rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


BLUE, BRIGHT_BLUE, BRIGHT_YELLOW = (0, 0, 0xAA), (0x55, 0x55, 0xFF), (0xFF, 0xFF, 0x55)


def check_screenshot(rows):
    """The first Main screen: its title (bright yellow on blue), the title fill (blue)
    and, on the line above, the frame's top edge (bright blue on blue)."""
    title = [y for y, row in enumerate(rows) if sum(near(p, BRIGHT_YELLOW, 60) for p in row) >= 10]
    if not title:
        return ["no row of the screenshot has the Main title's bright yellow"]
    top = title[0]
    problems = []
    fill = max(sum(near(p, BLUE) for p in rows[y]) for y in range(top, top + 8))
    if fill < 300:
        problems.append(f"title row: {fill} pixels of the blue title fill, expected 300 or more")

    def longest_run(row, colour):
        best = run = 0
        for p in row:
            run = run + 1 if near(p, colour) else 0
            best = max(best, run)
        return best

    frame = max(longest_run(rows[y], BRIGHT_BLUE) for y in range(max(0, top - 40), top))
    if frame < 300:
        problems.append(f"frame top: longest bright blue line {frame} pixels, expected 300 or more")
    return problems


# Runs at the end of the page's copy and leaves what it measured, as JSON, in a div.
PROBE = """<div id="probe"></div><script>
(function () {
  const px = (v) => parseFloat(v) || 0;
  const ctx = document.createElement("canvas").getContext("2d");
  const screens = [...document.querySelectorAll("pre.screen")].map((pre) => {
    const style = getComputedStyle(pre);
    ctx.font = style.font;
    const metrics = ctx.measureText("\u2592gjpqy");
    const rows = pre.textContent.split("\\n").length - 1;
    const top = pre.getBoundingClientRect().top + px(style.borderTopWidth) + px(style.paddingTop);
    const height = pre.clientHeight - px(style.paddingTop) - px(style.paddingBottom);
    // The first cell that shows something: text other than blanks, or a colour behind it.
    const shown = [...pre.querySelectorAll("span")].find(
        (span) => span.textContent.trim() !== "" || !span.classList.contains("b0"));
    return {
      caption: pre.parentElement.querySelector("figcaption")?.textContent ?? "",
      rows: rows,
      rowHeight: rows ? height / rows : 0,
      fontHeight: metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent,
      firstShownTop: shown ? shown.getBoundingClientRect().top - top : null,
    };
  });
  const background = (el) => {
    for (; el; el = el.parentElement) {
      const bg = getComputedStyle(el).backgroundColor;
      if (!/^rgba\\(.*, 0\\)$/.test(bg) && bg !== "transparent") return bg;
    }
    return "rgb(255, 255, 255)";
  };
  const unseen = [...document.querySelectorAll("td.mark")]
      .filter((td) => td.textContent.trim() === "\u00b7")
      .map((td) => ({colour: getComputedStyle(td).color, background: background(td)}));
  const font = (el) => {
    const s = getComputedStyle(el);
    return [s.fontFamily, s.fontSize, s.fontWeight, s.fontStyle].join(" / ");
  };
  const fonts = [...document.querySelectorAll("table.matrix")].map((table) => ({
    area: table.dataset.area,
    command: [...table.querySelectorAll("td.command")].map(font),
    needs: [...table.querySelectorAll("td.needs")].map(font),
  }));
  document.getElementById("probe").textContent =
      JSON.stringify({screens: screens, unseen: unseen, fonts: fonts});
})();
</script>"""


def rgb(text):
    return [int(v) for v in re.findall(r"\d+", text)[:3]]


def contrast(p, q):
    """The contrast ratio of two sRGB colours, as accessibility guidelines define it."""
    def luminance(c):
        lin = [v / 255 / 12.92 if v <= 10 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in c]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    a, b = sorted((luminance(p), luminance(q)), reverse=True)
    return (a + 0.05) / (b + 0.05)


def check_layout(probe):
    problems = []
    if not probe["screens"]:
        problems.append("layout: no drawn menu on the page")
    for screen in probe["screens"]:
        name = screen["caption"]
        row, font = screen["rowHeight"], screen["fontHeight"]
        if row < font - 0.5:
            problems.append(f"{name}: rows {row:.2f}px apart, the font needs {font:.2f}px: "
                            "the next row cuts off the letters that drop below the line")
        elif row > font + 1:
            problems.append(f"{name}: rows {row:.2f}px apart, the font {font:.2f}px: "
                            "gaps between the rows")
        top = screen["firstShownTop"]
        if top is None:
            problems.append(f"{name}: nothing shows")
        elif row and top > row / 2:
            problems.append(f"{name}: {round(top / row)} empty rows above the picture")
    if not probe["unseen"]:
        problems.append("layout: no \"not seen\" mark on the page")
    worst = min((contrast(rgb(m["colour"]), rgb(m["background"])), m["colour"], m["background"])
                for m in probe["unseen"]) if probe["unseen"] else None
    if worst and worst[0] < 4.5:
        problems.append(f"\"not seen\" mark {worst[1]} on {worst[2]}: contrast {worst[0]:.2f}, "
                        "expected 4.5 or more")
    for table in probe["fonts"]:
        fonts = set(table["command"]) | set(table["needs"])
        if len(fonts) != 1:
            problems.append(f"{table['area']} matrix: commands and needed levels in "
                            f"different fonts: {sorted(fonts)}")
    return problems


class Matrices(html.parser.HTMLParser):
    """The access matrices of the page: per area the levels and every row's cells."""

    def __init__(self):
        super().__init__()
        self.areas, self.area, self.row, self.cell = {}, None, None, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table" and "matrix" in attrs.get("class", ""):
            self.area = self.areas.setdefault(attrs["data-area"], [])
        elif self.area is not None and tag == "tr":
            self.row = []
            self.area.append(self.row)
        elif self.row is not None and tag in ("td", "th"):
            self.cell = ""
            self.row.append(self.cell)

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row[-1] = self.cell.strip()
            self.cell = None
        elif tag == "table":
            self.area = self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def expected_matrix(area, entries, levels):
    """(command text, needs, marks per level, note) for every entry that can show."""
    seen = {i: [] for i, e in enumerate(entries) if e["text"] not in (b"", rules.FILLER_MARK)}
    for level in levels:
        mine = [i for i, e in enumerate(entries)
                if rules.level_value(level) >= rules.level_value(e["level"])]
        pairs = []
        for k in range(0, len(mine), 2):
            left, right = mine[k], mine[k + 1] if k + 1 < len(mine) else None
            if rules.cell(entries[left], area) != b" " * rules.CELL:
                pairs.append((left, right))
        rows = rules.rows_for(entries, level, area)
        if not area["doors"]:
            for k in range(1, len(rows)):
                if rows[k] == rows[k - 1]:
                    pairs = pairs[:k]
                    break
        shown = {i for pair in pairs for i in pair if i is not None}
        for i in seen:
            seen[i].append(i in shown)
    out = []
    for i, marks in seen.items():
        e = entries[i]
        name = e["text"].decode("cp437")
        if e["key"]:
            name = "(" + e["key"].decode() + ") " + name
        out.append([name, e["level"].decode("cp437").strip()] +
                   ["\u25cf" if m else "\u00b7" for m in marks])
    # The notes column only when a command has a note.
    if any(not any(marks) for marks in seen.values()):
        for row, marks in zip(out, seen.values()):
            row.append("" if any(marks) else "seen by no level")
    return out


def main():
    work = tempfile.mkdtemp(prefix="pwview-browser-")
    demo = os.path.join(work, "demo")
    shutil.copytree(DEMO, demo)
    subprocess.run([PANELWRIGHT], cwd=demo, input=b"1y 2y 3y 4y 5y 7", capture_output=True,
                   timeout=30, check=True)
    made = subprocess.run([PWVIEW, "--html", demo], capture_output=True, timeout=30)
    if made.returncode != 0:
        print("pwview --html: status", made.returncode, made.stderr.decode())
        return 1
    page = "file://" + os.path.join(demo, "menus.html")
    shot = os.path.join(work, "shot.png")
    browser(work, f"--window-size={WIDTH},{HEIGHT}", "--screenshot=" + shot, page)
    with open(shot, "rb") as f:
        problems = check_screenshot(png_pixels(f.read()))
    if COPY:
        shutil.copyfile(shot, COPY)

    with open(os.path.join(demo, "menus.html"), encoding="utf-8") as f:
        source = f.read()
    if "</body>" not in source:
        print("pwview --html: the page has no </body>")
        return 1
    probe_page = os.path.join(demo, "probe.html")
    with open(probe_page, "w", encoding="utf-8") as f:
        f.write(source.replace("</body>", PROBE + "</body>", 1))
    dumped = browser(work, "--dump-dom", "file://" + probe_page).decode()
    measured = re.search(r'<div id="probe">(.*?)</div>', dumped, re.S)
    if not measured or not measured.group(1):
        problems.append("the measuring script left nothing")
    else:
        problems += check_layout(json.loads(html.unescape(measured.group(1))))
    dom = Matrices()
    dom.feed(dumped)

    def read(*parts):
        with open(os.path.join(*parts), "rb") as f:
            return f.read()

    cfg = rules.Fields(read(DEMO, "PNLWRT.CFG"))
    bbs = cfg.line().rstrip(b"\\").decode()
    levels = rules.read_levels(rules.cleaned(read(DEMO, bbs, "DAILYLMT.DAT")))
    names = {"SFDOOR.MNU": "Doors", "SFMAIN.MNU": "Main", "SFMSG.MNU": "Message",
             "SFFILE.MNU": "Files", "SFSYSOP.MNU": "Sysop"}
    for area in rules.AREAS:
        data = read(DEMO, bbs, area["source"])
        entries = rules.read_doors(rules.cleaned(data)) if area["doors"] else rules.read_commands(data)
        want = expected_matrix(area, entries, levels)
        got = dom.areas.get(names[area["source"]])
        if not got:
            problems.append(f"{area['source']}: no matrix on the page")
            continue
        header = [h.split("sees nothing")[0].strip() for h in got[0][2:]]
        notes = bool(want) and len(want[0]) > 2 + len(levels)
        if header != [lv.decode() for lv in levels] + ([""] if notes else []):
            problems.append(f"{area['source']}: level columns {header}")
        if len(got) > 1 and all(row[-1] == "" for row in got[1:]):
            problems.append(f"{area['source']}: the matrix ends with an empty column")
        for k, lv in enumerate(levels):
            blind = not any(row[2 + k] == "\u25cf" for row in want)
            if blind != ("sees nothing" in got[0][2 + k]):
                problems.append(f"{area['source']}: level {lv.decode()} sees-nothing mark wrong")
        if got[1:] != want:
            problems.append(f"{area['source']}: matrix\n  {got[1:]}\nexpected\n  {want}")
    for p in problems:
        print(p)
    print("browser: " + ("ok" if not problems else "FAILED"))
    shutil.rmtree(work, ignore_errors=True)
    return 0 if not problems else 1


sys.exit(main())
