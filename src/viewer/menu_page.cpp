// Collecting the BBS's menus and drawing them as one self-contained HTML page.
#include "viewer/menu_page.h"

#include <filesystem>
#include <system_error>

#include "bbsdata/level_list.h"
#include "bbsdata/menu_readers.h"
#include "bbsdata/site_config.h"
#include "console/cp437.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// The 16 colours of the PC text screen.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

constexpr std::string_view kSeenMark = "\u25cf";
constexpr std::string_view kUnseenMark = "\u00b7";

bool isBlankEntry(const MenuEntry& entry) {
  return entry.text.empty() || entry.text == FILLER_MARK;
}

// Relative paths in PNLWRT.CFG are taken from the directory the program runs in.
std::string configuredPath(const std::string& dir, std::string path) {
  path = removeTrailingSeparator(path);
  if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
  return joinPath(dir, path);
}

Result<std::string> readBounded(const std::string& path, bool& truncated) {
  Result<InputFile> file = openForReading(path);
  if (!file) return file.error();
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  truncated = false;
  while (bytes.size() <= kMaxViewBytes) {
    Result<std::size_t> got = readSome(*file, chunk.data(), chunk.size());
    if (!got) return got.error();
    if (*got == 0) break;
    bytes.append(chunk.data(), *got);
  }
  if (bytes.size() > kMaxViewBytes) {
    bytes.resize(kMaxViewBytes);
    truncated = true;
  }
  return bytes;
}

std::optional<std::filesystem::file_time_type> modifiedTime(const std::string& path) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

// CP437 bytes as HTML text.
std::string htmlText(std::string_view bytes) {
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

std::string joined(const std::vector<std::string>& levels) {
  std::string out;
  for (const std::string& level : levels) {
    if (!out.empty()) out += ", ";
    out += level;
  }
  return out;
}

struct AreaFile {
  std::string bytes;
  Picture picture;
};

void collectPictures(AreaView& view, const std::string& displayPath,
                     const std::vector<std::string>& levels,
                     std::optional<std::filesystem::file_time_type> menuTime) {
  const AreaSpec& spec = *view.spec;
  const DirectoryListing listing = listDirectory(displayPath);
  std::vector<AreaFile> files;
  for (const std::string& level : levels) {
    Result<DisplayFileNames> names = displayFileNames(spec, level);
    if (!names) {
      view.flags.push_back("level " + level + ": its text cannot name a display file");
      continue;
    }
    const std::string path = findListedFile(listing, names->colour);
    if (!isFile(path)) {
      view.flags.push_back(names->colour + " (level " + level + ") is missing: run the " +
                           std::string(spec.areaName) + " area");
      continue;
    }
    bool truncated = false;
    Result<std::string> bytes = readBounded(path, truncated);
    if (!bytes) {
      view.flags.push_back(names->colour + " (level " + level +
                           ") cannot be read: " + bytes.error().reason);
      continue;
    }
    const auto fileTime = modifiedTime(path);
    if (menuTime && fileTime && *fileTime < *menuTime) {
      view.flags.push_back(names->colour + " (level " + level + ") was made before " +
                           std::string(spec.sourceFile) + " was last changed: run the " +
                           std::string(spec.areaName) + " area again");
    }
    AreaFile* same = nullptr;
    for (AreaFile& file : files) {
      if (file.bytes == *bytes) same = &file;
    }
    if (same != nullptr) {
      same->picture.levels.push_back(level);
      continue;
    }
    AreaFile file;
    file.picture.fileName = std::string(fileNameOf(path));
    file.picture.levels.push_back(level);
    file.picture.screen = parseDisplayFile(*bytes, truncated);
    if (file.picture.screen.problems.any()) {
      view.flags.push_back(file.picture.fileName + " is not as the program writes it: " +
                           problemReport(file.picture.screen.problems));
    }
    file.bytes = std::move(*bytes);
    files.push_back(std::move(file));
  }
  for (AreaFile& file : files) view.pictures.push_back(std::move(file.picture));
}

void renderScreen(std::string& out, const ViewedScreen& screen) {
  out += "<pre class=\"screen\">";
  for (const ScreenRow& row : screen.lines) {
    std::size_t end = row.size();
    while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0) && row[end - 1].bg == 0)
      --end;
    std::size_t c = 0;
    while (c < end) {
      const Cell& first = row[c];
      std::size_t runEnd = c;
      std::string text;
      while (runEnd < end && row[runEnd].fg == first.fg && row[runEnd].bg == first.bg) {
        text += static_cast<char>(row[runEnd].ch);
        ++runEnd;
      }
      out += "<span class=\"f" + std::to_string(first.fg & 15) + " b" +
             std::to_string(first.bg & 15) + "\">" + htmlText(text) + "</span>";
      c = runEnd;
    }
    out += "\n";
  }
  out += "</pre>";
}

void renderMatrix(std::string& out, const AreaView& view, const std::vector<std::string>& levels) {
  const AccessMatrix& m = view.matrix;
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
  out += "<th></th></tr></thead><tbody>\n";
  for (std::size_t k = 0; k < m.commands.size(); ++k) {
    const MenuEntry& entry = view.entries[m.commands[k]];
    const bool unseen = seenByNoLevel(m, k);
    out += unseen ? "<tr class=\"seen-by-none\">" : "<tr>";
    out += "<td class=\"command\">";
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
    out += unseen ? "<td class=\"note\">seen by no level</td>" : "<td></td>";
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

}  // namespace

AccessMatrix buildAccessMatrix(const std::vector<MenuEntry>& entries,
                               const std::vector<std::string>& levels, const AreaSpec& spec) {
  AccessMatrix matrix;
  std::vector<std::size_t> rowOf(entries.size(), kNoEntry);
  for (std::size_t place = 0; place < entries.size(); ++place) {
    if (isBlankEntry(entries[place])) continue;
    rowOf[place] = matrix.commands.size();
    matrix.commands.push_back(place);
  }
  matrix.seen.assign(matrix.commands.size(), std::vector<bool>(levels.size(), false));
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const std::vector<RowSources> sources = rowSources(entries, levels[l], spec);
    const std::vector<DisplayRow> rows = spec.isDoorArea
                                             ? buildDoorRows(entries, levels[l])
                                             : buildCommandRows(entries, levels[l], spec);
    const std::size_t written = writtenRowCount(spec, rows);
    for (std::size_t r = 0; r < written && r < sources.size(); ++r) {
      for (std::size_t place : {sources[r].left, sources[r].right}) {
        if (place != kNoEntry && rowOf[place] != kNoEntry) matrix.seen[rowOf[place]][l] = true;
      }
    }
  }
  return matrix;
}

bool seenByNoLevel(const AccessMatrix& matrix, std::size_t command) {
  for (bool seen : matrix.seen[command]) {
    if (seen) return false;
  }
  return true;
}

bool seesNothing(const AccessMatrix& matrix, std::size_t level) {
  for (const std::vector<bool>& row : matrix.seen) {
    if (row[level]) return false;
  }
  return true;
}

std::size_t MenuPage::flagCount() const {
  std::size_t count = 0;
  for (const AreaView& area : areas) count += area.flags.size();
  return count;
}

Result<MenuPage> collectMenuPage(const std::string& dir) {
  Result<SiteConfig> config = readSiteConfig(dir);
  if (!config) return config.error();
  const std::string bbsPath = configuredPath(dir, config->bbsPath);
  const std::string displayPath = configuredPath(dir, config->displayPath);
  if (!isDirectory(bbsPath)) return Error{bbsPath, "the BBS directory is not a directory"};
  if (!isDirectory(displayPath)) {
    return Error{displayPath, "the display directory is not a directory"};
  }
  Result<LevelList> levels = readLevelFile(findFile(bbsPath, kLevelFileName));
  if (!levels) return levels.error();

  MenuPage page;
  page.bbsName = config->bbsName.substr(0, kMaxBbsName);
  page.levels = std::move(levels->levels);
  for (const AreaSpec& spec : kAreaTable) {
    AreaView view;
    view.spec = &spec;
    const std::string menuPath = findFile(bbsPath, spec.sourceFile);
    std::optional<std::filesystem::file_time_type> menuTime;
    if (isFile(menuPath)) {
      Result<MenuRead> read = spec.isDoorArea ? readDoorMenu(menuPath) : readCommandMenu(menuPath);
      if (read) {
        view.menuRead = true;
        view.entries = std::move(read->entries);
        view.matrix = buildAccessMatrix(view.entries, page.levels, spec);
        menuTime = modifiedTime(menuPath);
      } else {
        view.flags.push_back(std::string(spec.sourceFile) +
                             " cannot be read: " + read.error().reason);
      }
    } else {
      view.flags.push_back(std::string(spec.sourceFile) + " is not in the BBS directory");
    }
    collectPictures(view, displayPath, page.levels, menuTime);
    page.areas.push_back(std::move(view));
  }
  return page;
}

std::string renderMenuPage(const MenuPage& page) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
                    htmlText(page.bbsName) +
                    " menus</title>\n<style>\n"
                    "body{background:#f4f4f0;color:#111;font-family:sans-serif;margin:1em 2em}\n"
                    "section.area{border-top:3px solid #444;margin-top:1.5em}\n"
                    "pre.screen{display:inline-block;background:#000;margin:0;padding:4px;"
                    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px;"
                    "line-height:1}\n"
                    "figure{display:inline-block;vertical-align:top;margin:0 1em 1em 0}\n"
                    "figcaption{font-family:monospace;margin-bottom:2px}\n"
                    "ul.flags li{color:#a00000;font-weight:bold}\n"
                    "table.matrix{border-collapse:collapse;margin-bottom:1em}\n"
                    "table.matrix th,table.matrix td{border:1px solid #bbb;padding:1px 6px}\n"
                    "td.mark{text-align:center;color:#bbb}td.mark.seen{color:#006000}\n"
                    "td.command{font-family:monospace;white-space:pre}\n"
                    "tr.seen-by-none td{background:#ffe0e0}th.sees-nothing{background:#ffe0e0}\n"
                    ".note{color:#a00000;font-weight:normal;font-style:italic}\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}.b" +
           std::to_string(i) + "{background:" + std::string(kPalette[i]) + "}\n";
  }
  out += "</style></head><body>\n<h1>" + htmlText(page.bbsName) + " menus</h1>\n";
  out += "<p>Security levels: " + htmlText(joined(page.levels)) + "</p>\n";
  for (const AreaView& view : page.areas) {
    const std::string name(view.spec->areaName);
    out += "<section class=\"area\" id=\"" + name + "\"><h2>" + name + " (" +
           std::string(view.spec->sourceFile) + ")</h2>\n";
    if (!view.flags.empty()) {
      out += "<ul class=\"flags\">";
      for (const std::string& flag : view.flags) out += "<li>" + htmlText(flag) + "</li>";
      out += "</ul>\n";
    }
    if (view.menuRead) renderMatrix(out, view, page.levels);
    for (const Picture& picture : view.pictures) {
      out += "<figure><figcaption>" + htmlText(picture.fileName) +
             (picture.levels.size() == 1 ? " \u2014 level " : " \u2014 levels ") +
             htmlText(joined(picture.levels)) + "</figcaption>";
      renderScreen(out, picture.screen);
      out += "</figure>\n";
    }
    out += "</section>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace pw
