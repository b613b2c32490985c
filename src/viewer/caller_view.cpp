// The caller view's reading of the BBS and its pure parts: the status line and the text.
#include "viewer/caller_view.h"

#include <algorithm>

#include "bbsdata/level_list.h"
#include "bbsdata/site_loader.h"
#include "codec/cp437.h"
#include "codec/frame_render.h"
#include "display/area_menu.h"
#include "display/area_run.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "viewer/screen_file.h"

namespace pw {
namespace {

// Gathers what a caller sees of one area and puts it into words. loadCallerSite reads the BBS
// once, and the site it returns is what findLevel and readCallerFile work from. readCallerFile
// reads the display file and separately compares it with what the menu would produce, so its bytes
// can be there without a state and the other way round. callerStatusLine then joins that result
// with the screen typed from the bytes, while callerText needs the screen alone.
constexpr std::string_view kSeparator = "  ";
constexpr std::string_view kViewKeys = "keys: arrows p r q";
constexpr std::string_view kResetSgr = "\x1b[0m";
constexpr char kCutMark = '>';  // ends a status line cut at the 80th column

// A directory with the file's name counts as a missing file. readCallerFile records no error for
// either, and so ends with the state kMissing.
bool isMissing(const Error& error) {
  return error.kind == ErrorKind::kNotFound || error.kind == ErrorKind::kIsDirectory;
}

// No state means that the menu gave nothing to compare with, so the reason is shown in its place,
// as in "not checked (no SFMAIN.MNU)".
std::string stateText(const CallerFile& file) {
  if (!file.state) return "not checked (" + file.menuProblem + ")";
  switch (*file.state) {
    case DisplayFileState::kUpToDate:
      return "up to date";
    case DisplayFileState::kReadOnly:
      return "read-only and kept";
    case DisplayFileState::kOutOfDate:
      return "out of date";
    case DisplayFileState::kMissing:
      return "missing";
    case DisplayFileState::kUnreadable:
      return "cannot be read";
  }
  // Reached just by a value that none of the cases names.
  return {};
}

std::string scrollText(std::size_t scrolled) {
  if (scrolled == 0) return "nothing scrolls away";
  if (scrolled == 1) return "1 row scrolls away";
  return std::to_string(scrolled) + " rows scroll away";
}

// Character 0 counts as a space. In colour a space on any other background than 0 is visible, so
// it must be kept.
bool isBlank(const Cell& cell, bool ansi) {
  return (cell.ch == ' ' || cell.ch == 0) && (!ansi || cell.bg == 0);
}

}  // namespace

Result<CallerSite> loadCallerSite(const ConfigSource& source) {
  Result<Site> loaded = loadSiteOrError(source);
  if (!loaded) return loaded.error();
  CallerSite caller;
  caller.site = std::move(*loaded);
  // Bound after the move: this is the directory inside `caller.site`, which is returned with it.
  const Directory& bbsDir = caller.site.bbsDir;
  Result<std::string> levelName = findName(bbsDir, kLevelFileName);
  if (!levelName) return levelName.error();
  caller.levelFile = pathIn(bbsDir, *levelName);
  return caller;
}

// Compares text, not numbers, so "010" does not find "10". If a level is listed twice, the first
// place is returned.
std::optional<std::size_t> findLevel(const CallerSite& site, const std::string& level) {
  const std::vector<std::string>& levels = site.site.levels.levels;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == level) return i;
  }
  return std::nullopt;
}

CallerFile readCallerFile(const CallerSite& site, const AreaSpec& spec, const std::string& level,
                          bool plain) {
  CallerFile file;
  Result<DisplayFileNames> names = displayFileNames(spec, level);
  if (!names) {
    // Without proper names the prefix and the level still give the status line something to call
    // the file.
    file.name = std::string(spec.outputPrefix) + level;
    file.readError = names.error();
    file.state = DisplayFileState::kUnreadable;
    return file;
  }
  const Directory& displayDir = site.site.displayDir;
  Result<DirectoryListing> listing = listDirectory(displayDir);
  if (!listing) {
    file.name = plain ? names->plain : names->colour;
    file.readError = listing.error();
    file.state = DisplayFileState::kUnreadable;
    return file;
  }
  file.name = findListedName(*listing, plain ? names->plain : names->colour);
  Result<FileBytes> read = readFileUpTo(displayDir, file.name, kMaxViewBytes, SpecialFiles::kRead);
  if (read) {
    file.bytes = std::move(read->bytes);
  } else if (!isMissing(read.error())) {
    file.readError = read.error();
  }

  const AreaPlan plan = planArea(site.site, spec, PlanFor::kRead);
  if (plan.failure == PlanFailure::kNone) {
    // A level that the plan does not hold gets its rows built here from the same menu entries, so
    // it can be compared all the same.
    const auto planned = std::find_if(plan.levels.begin(), plan.levels.end(),
                                      [&](const LevelPlan& p) { return p.level == level; });
    const std::vector<DisplayRow> rows = planned != plan.levels.end()
                                             ? planned->rows
                                             : buildLevelRows(spec, plan.menu.entries, level);
    if (Result<LevelFilesCheck> check = checkDisplayFiles(spec, displayDir, *listing, level,
                                                          plan.menuTitle, rows, plan.art.art)) {
      file.state = plain ? check->plain.state : check->colour.state;
    }
    file.clashes = findKeyClashes(plan.menu.entries, {level}, spec);
  } else if (plan.failure == PlanFailure::kMenuMissing) {
    // The state stays empty here, which makes stateText show this problem instead.
    file.menuProblem = "no " + std::string(spec.sourceFile);
  } else if (plan.failure == PlanFailure::kDisplayUnreadable) {
    file.readError = plan.problem;
    file.state = DisplayFileState::kUnreadable;
    return file;
  } else {
    file.menuProblem = std::string(spec.sourceFile) + " cannot be read";
  }
  // Comes last to override what the plan gave: a missing file is told as missing even when the
  // menu could not be read.
  if (!file.bytes && !file.readError) file.state = DisplayFileState::kMissing;
  return file;
}

std::string callerStatusLine(const std::string& level, const AreaSpec& spec, const CallerFile& file,
                             const CallerScreen& screen) {
  std::vector<std::string> parts = {"Level " + level, std::string(spec.areaName),
                                    file.name + " " + stateText(file)};
  // Without bytes the screen was typed from nothing, and its count of scrolled rows would say
  // nothing about the file.
  if (file.bytes) parts.push_back(scrollText(screen.scrolledAway));
  if (!file.clashes.empty()) {
    std::string keys = file.clashes.size() == 1 ? "key " : "keys ";
    for (std::size_t i = 0; i < file.clashes.size(); ++i) {
      if (i > 0) keys += ", ";
      keys += file.clashes[i].key;
    }
    parts.push_back(keys + (file.clashes.size() == 1 ? " clashes" : " clash"));
  }
  const auto width = static_cast<std::size_t>(kScreenWidth);
  auto joined = [&parts](std::string_view separator) {
    std::string line;
    for (const std::string& part : parts) {
      if (!line.empty()) line += separator;
      line += part;
    }
    return line;
  };
  std::string line = joined(kSeparator);
  // Five parts with 76 characters in all take 84 columns with two blanks between them, and exactly
  // 80 with one.
  if (line.size() > width) line = joined(" ");
  if (line.size() > width) {
    // Cut to 79 characters, so that the mark itself is the 80th.
    line.resize(width - 1);
    // The keys take 20 columns with their separator, so they are added to a line of at most 60.
    line += kCutMark;
  } else if (line.size() + kSeparator.size() + kViewKeys.size() <= width) {
    line += kSeparator;
    line += kViewKeys;
  }
  return line;
}

std::string callerText(const CallerScreen& screen, LogForm form, bool ansi) {
  const std::string_view lineEnd = form == LogForm::kCp437CrLf ? "\r\n" : "\n";
  std::string out;
  for (const ScreenRow& row : screen.rows) {
    if (!ansi) {
      out += rowLogText(row, form);
      out += lineEnd;
      continue;
    }
    // `end` is one past the last cell worth writing. A blank row gives 0 and gets no colour codes,
    // just its line end.
    std::size_t end = row.size();
    while (end > 0 && isBlank(row[end - 1], true)) --end;
    Cell last;
    for (std::size_t c = 0; c < end; ++c) {
      const Cell& cell = row[c];
      // Codes are written where the look changes, not for each cell. The first cell always gets
      // them, since the row before ended in a reset.
      if (c == 0 || cell.fg != last.fg || cell.bg != last.bg || cell.blink != last.blink) {
        // At column 0 `last` holds no cell of this row yet, so blink is passed as off.
        out += sgrAttributes(cell, c > 0 && last.blink);
      }
      last = cell;
      if (form == LogForm::kUtf8Lf) {
        appendCp437Utf8(out, cell.ch);
      } else {
        out += static_cast<char>(cell.ch);
      }
    }
    // Reset before the line end, so that a coloured background does not run on into the next line.
    if (end > 0) out += kResetSgr;
    out += lineEnd;
  }
  return out;
}

}  // namespace pw
