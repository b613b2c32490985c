// The sysop's page of a BBS's menus drawn as HTML: the screens cell by cell in the PC's
// colours, the access matrix as a table, and the flags of each area.
#include "viewer/menu_html.h"

#include "codec/cp437.h"

namespace pw {
namespace {

// The 16 colours of the PC text screen.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Both marks are already UTF-8 and are appended directly; htmlText would take each of their bytes
// for a CP437 character.
constexpr std::string_view kSeenMark = "\u25cf";
constexpr std::string_view kUnseenMark = "\u00b7";

// CP437 bytes as HTML text.
std::string htmlText(std::string_view bytes) {
  // Must be applied exactly once to a text: a second pass would turn "&lt;" into "&amp;lt;" and
  // read the UTF-8 bytes as CP437. The cast to unsigned char keeps bytes from 0x80 up, such as
  // 0xB1, from becoming negative.
  std::string out;
  for (char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch == '&') {
      out += "&amp;";
    } else if (ch == '<') {
      out += "&lt;";
    } else if (ch == '>') {
      out += "&gt;";
    } else if (ch == '"') {
      out += "&quot;";
    } else {
      appendCp437Utf8(out, ch);
    }
  }
  return out;
}

// The result is still CP437 bytes, so callers pass it through htmlText.
std::string joined(const std::vector<std::string>& levels) {
  std::string out;
  for (const std::string& level : levels) {
    if (!out.empty()) out += ", ";
    out += level;
  }
  return out;
}

bool isBlank(const Cell& cell) {
  // The foreground does not matter where no glyph is drawn, but a space on a coloured background
  // shows and is not blank.
  return (cell.ch == ' ' || cell.ch == 0) && cell.bg == 0;
}

// The row's cells up to its last one that shows something.
std::size_t shownWidth(const ScreenRow& row) {
  // Counts from the right, so blanks between shown cells are kept: "A", a blank, "B" and blanks
  // give 3, and a blank row gives 0.
  std::size_t end = row.size();
  while (end > 0 && isBlank(row[end - 1])) --end;
  return end;
}

// `firstKept`: the row a caller's 24-row screen shows first, marked; kNoMark for none.
constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);

void renderScreen(std::string& out, const ViewedScreen& screen, std::size_t firstKept) {
  out += "<pre class=\"screen\">";
  // The blank lines a display file starts with place its frame low on the caller's
  // screen; on the page they would only be a black band above the picture.
  std::size_t top = 0;
  while (top < screen.lines.size() && shownWidth(screen.lines[top]) == 0) ++top;
  // Rows that scroll away above the picture's first are blank: the mark goes on it.
  if (firstKept != kNoMark && firstKept < top) firstKept = top;
  for (std::size_t r = top; r < screen.lines.size(); ++r) {
    const ScreenRow& row = screen.lines[r];
    const bool marked = r == firstKept;
    if (marked) {
      out +=
          "<span class=\"first-kept\" title=\"A caller's 80 x 24 screen keeps this row and "
          "the rows below it\">";
    }
    const std::size_t end = shownWidth(row);
    std::size_t c = 0;
    while (c < end) {
      const Cell& first = row[c];
      std::size_t runEnd = c;
      std::string text;
      while (runEnd < end && row[runEnd].fg == first.fg && row[runEnd].bg == first.bg &&
             row[runEnd].blink == first.blink) {
        text += static_cast<char>(row[runEnd].ch);
        ++runEnd;
      }
      out += "<span class=\"f" + std::to_string(first.fg & 15) + " b" +
             std::to_string(first.bg & 15) + (first.blink ? " k" : "") + "\">" + htmlText(text) +
             "</span>";
      c = runEnd;
    }
    if (marked) out += "</span>";
    out += "\n";
  }
  out += "</pre>";
}

// Rows are the matrix's commands and columns the levels. m.seen[k][l] is indexed by both, so the
// levels must be in the order, and of the number, that the matrix was built with.
void renderMatrix(std::string& out, const AreaView& view, const std::vector<std::string>& levels) {
  const AccessMatrix& m = view.matrix;
  // The notes column only where it has a note: an empty last column reads as a level
  // whose name went missing.
  bool anyUnseen = false;
  for (std::size_t k = 0; k < m.commands.size(); ++k) anyUnseen = anyUnseen || seenByNoLevel(m, k);
  out += "<table class=\"matrix\" data-area=\"" + std::string(view.spec->areaName) +
         "\"><thead><tr><th>Command</th><th>Needs level</th>";
  for (std::size_t l = 0; l < levels.size(); ++l) {
    if (seesNothing(m, l)) {
      out += "<th class=\"level sees-nothing\">" + htmlText(levels[l]) +
             "<br><span class=\"note\">sees nothing</span></th>";
    } else {
      out += "<th class=\"level\">" + htmlText(levels[l]) + "</th>";
    }
  }
  // The empty heading pairs with the notes cell of each row below, so that head and body have the
  // same number of columns.
  out += anyUnseen ? "<th></th></tr></thead><tbody>\n" : "</tr></thead><tbody>\n";
  for (std::size_t k = 0; k < m.commands.size(); ++k) {
    // m.commands holds indexes into view.entries, not the entries themselves.
    const MenuEntry& entry = view.entries[m.commands[k]];
    const bool unseen = seenByNoLevel(m, k);
    out += unseen ? "<tr class=\"seen-by-none\">" : "<tr>";
    out += "<td class=\"command\">";
    // An entry without a key is written without an empty pair of brackets.
    if (!entry.key.empty()) {
      // In steps: GCC 12 at -O3 warns falsely of overlap for "(" + a temporary.
      out += '(';
      out += htmlText(entry.key);
      out += ") ";
    }
    out += htmlText(entry.text) + "</td><td class=\"needs\">" + htmlText(entry.level) + "</td>";
    for (std::size_t l = 0; l < levels.size(); ++l) {
      out += m.seen[k][l] ? "<td class=\"mark seen\">" + std::string(kSeenMark) + "</td>"
                          : "<td class=\"mark\">" + std::string(kUnseenMark) + "</td>";
    }
    // A command that some level sees still gets an empty cell when the column exists.
    if (anyUnseen) out += unseen ? "<td class=\"note\">seen by no level</td>" : "<td></td>";
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

}  // namespace

std::string renderMenuPage(const MenuPage& page) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
                    htmlText(page.bbsName) +
                    " menus</title>\n<style>\n"
                    "body{background:#f4f4f0;color:#111;font-family:sans-serif;margin:1em 2em}\n"
                    "section.area{border-top:3px solid #444;margin-top:1.5em}\n"
                    "pre.screen{display:inline-block;background:#000;margin:0;padding:4px;"
                    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px;"
                    "line-height:normal}\n"
                    "figure{display:inline-block;vertical-align:top;margin:0 1em 1em 0}\n"
                    "figcaption{font-family:monospace;margin-bottom:2px}\n"
                    "ul.flags li{color:#a00000;font-weight:bold}\n"
                    "table.matrix{border-collapse:collapse;margin-bottom:1em}\n"
                    "table.matrix th,table.matrix td{border:1px solid #bbb;padding:1px 6px}\n"
                    "td.mark{text-align:center;color:#595959}td.mark.seen{color:#006000}\n"
                    "td.command,td.needs{font-family:monospace;white-space:pre}\n"
                    "tr.seen-by-none td{background:#ffe0e0}th.sees-nothing{background:#ffe0e0}\n"
                    ".note{color:#a00000;font-weight:normal;font-style:italic}\n"
                    "ul.notes li{color:#7a4a00}p.note.tall{margin:0 0 2px;max-width:50em}\n"
                    ".first-kept{box-shadow:0 -2px 0 #ffff55}\n"
                    // Blinking text, as a PC's screen blinks it, without a script.
                    ".k{animation:k 1s step-end infinite}@keyframes k{50%{color:transparent}}\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}.b" +
           std::to_string(i) + "{background:" + std::string(kPalette[i]) + "}\n";
  }
  out += "</style></head><body>\n<h1>" + htmlText(page.bbsName) + " menus</h1>\n";
  out += "<p>Security levels: " + htmlText(joined(page.levels)) + "</p>\n";
  if (!page.warnings.empty()) {
    out += "<ul class=\"flags\">";
    for (const std::string& warning : page.warnings) out += "<li>" + htmlText(warning) + "</li>";
    out += "</ul>\n";
  }
  if (!page.notes.empty()) {
    out += "<ul class=\"notes\">";
    for (const std::string& note : page.notes) out += "<li>" + htmlText(note) + "</li>";
    out += "</ul>\n";
  }
  for (const AreaView& view : page.areas) {
    const std::string name(view.spec->areaName);
    out += "<section class=\"area\" id=\"" + name + "\"><h2>" + name + " (" +
           std::string(view.spec->sourceFile) + ")</h2>\n";
    if (!view.flags.empty()) {
      out += "<ul class=\"flags\">";
      for (const std::string& flag : view.flags) out += "<li>" + htmlText(flag) + "</li>";
      out += "</ul>\n";
    }
    if (!view.notes.empty()) {
      out += "<ul class=\"notes\">";
      for (const std::string& note : view.notes) out += "<li>" + htmlText(note) + "</li>";
      out += "</ul>\n";
    }
    if (view.menuRead) renderMatrix(out, view, page.levels);
    for (const Picture& picture : view.pictures) {
      out += "<figure><figcaption>" + htmlText(picture.fileName) +
             (picture.levels.size() == 1 ? " \u2014 level " : " \u2014 levels ") +
             htmlText(joined(picture.levels)) + "</figcaption>";
      if (picture.tall) {
        out += "<p class=\"note tall\">" + htmlText(noteText(*picture.tall)) + "</p>";
      }
      renderScreen(out, picture.screen, picture.tall ? picture.screen.firstKept : kNoMark);
      out += "</figure>\n";
    }
    out += "</section>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace pw
