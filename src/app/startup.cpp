// Start-up: the first screen, PNLWRT.CFG and the checks of its three lines, and the
// level list, with a failure screen for every check that fails.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bbs_file_cleaning.h"
#include "app/messages.h"
#include "app/shell.h"
#include "app/work_lock.h"
#include "bbsdata/field_reader.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// Shows a failure screen: the header, `emptyLines` empty rows, the message lines.
StartupReport failureScreen(Console& console, ShellState& state, int emptyLines,
                            const std::vector<std::string>& lines) {
  drawHeader(console, state.confirmed);
  for (int i = 0; i < emptyLines; ++i) printLine(console, "");
  for (const std::string& line : lines) printLine(console, line);
  return StartupReport{StartupOutcome::kFailed};
}

// "N characters", or "1 character".
std::string characters(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// The directory `path` names a file in: what comes before its last separator (a root,
// or a drive's root, keeps its separator); empty when it has none.
std::string directoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  if (separator == std::string::npos) return {};
  if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// A path of PNLWRT.CFG as the program takes it: relative ones from `configDir` (empty:
// the current directory). An empty path stays empty, for its check to fail.
std::string fromConfigDirectory(const std::string& configDir, std::string path) {
  if (configDir.empty() || path.empty()) return path;
  return pathFromDirectory(configDir, path);
}

struct ConfigFile {
  std::optional<SiteConfig> read;
  std::string path;             // the file read
  std::string dir;              // its directory for relative paths; empty: the current one
  std::vector<Error> failures;  // every place tried, when none could be read
};

// PNLWRT.CFG: the file given, or the one in the working directory, else the one beside
// the program. A file that is there but cannot be read is not passed over.
ConfigFile findConfig(const ConfigSource& source) {
  ConfigFile found;
  std::vector<std::pair<std::string, bool>> places;  // each path, and whether it sets the directory
  if (!source.file.empty()) {
    places.emplace_back(source.file, true);
  } else {
    places.emplace_back(findFile(source.workDir, kConfigFileName), false);
    if (!source.programDir.empty()) {
      places.emplace_back(findFile(source.programDir, kConfigFileName), true);
    }
  }
  for (const auto& [path, setsDirectory] : places) {
    Result<SiteConfig> read = readSiteConfigFile(path);
    if (read) {
      found.read = std::move(*read);
      found.path = path;
      if (setsDirectory) found.dir = directoryOf(path);
      return found;
    }
    found.failures.push_back(read.error());
    if (read.error().kind != ErrorKind::kNotFound) break;
  }
  return found;
}

// What the sysop should know of a level list that was read.
std::vector<std::string> levelListWarnings(const LevelList& list) {
  std::vector<std::string> warnings;
  if (std::all_of(list.levels.begin(), list.levels.end(),
                  [](const std::string& level) { return level.empty(); })) {
    warnings.push_back("DAILYLMT.DAT holds no security level: no menus can be made from it.");
  }
  if (list.ignoredLines > 0) {
    warnings.push_back("Only the first " + std::to_string(kMaxLevels) +
                       " security levels are used; " + std::to_string(list.ignoredLines) +
                       " more lines were ignored.");
  }
  if (list.lfLineEnds) {
    // The BBS reads the file too, and it needs CR LF: read as it would, but say so.
    const std::size_t count = list.levels.size();
    warnings.push_back("DAILYLMT.DAT has lines that end in LF alone; the BBS needs CR LF. Only " +
                       std::to_string(count) +
                       (count == 1 ? " security level was read." : " security levels were read."));
  }
  return warnings;
}

// What the making of the BBS name for the display files changed.
std::vector<std::string> bbsNameWarnings(const DisplayName& name) {
  std::vector<std::string> warnings;
  if (name.unmapped > 0) {
    warnings.push_back("The BBS name has " + characters(name.unmapped) +
                       " that code page 437 lacks; the menus show \"?\" for each.");
  }
  if (name.controls > 0) {
    warnings.push_back("The BBS name has " + characters(name.controls) +
                       " that would control the caller's terminal (ESC, BEL, ...); the "
                       "menus show a space for each.");
  }
  return warnings;
}

}  // namespace

StartupReport runStartup(Console& console, ShellState& state, const std::string& workDir) {
  return runStartup(console, state, ConfigSource{"", workDir, ""});
}

StartupReport runStartup(Console& console, ShellState& state, const ConfigSource& source) {
  clearScreen(console);
  printLine(console, kTitleLine);
  printLine(console, kNoticeLine);
  printLine(console, "");
  printText(console, "Reading PNLWRT.CFG file.");
  ConfigFile found = findConfig(source);
  if (!found.read) {
    std::vector<std::string> lines = {
        "Your PNLWRT.CFG file is not setup correctly, or was not found.",
        "Make sure PNLWRT.CFG exists in the same directory as this program,",
        "and that it is setup correctly. Read PNLWRT.DOC for details."};
    // The file is there but held or refused: say that instead of how to set it up.
    const ErrorKind kind = found.failures.empty() ? ErrorKind::kOther : found.failures.back().kind;
    if (const std::string advice = adviceLine(kind, ""); !advice.empty()) {
      lines.resize(1);
      lines.push_back(advice);
    }
    for (const Error& failure : found.failures) {
      lines.push_back(triedLine(failure.path, failure.reason));
    }
    return failureScreen(console, state, 2, lines);
  }
  printLine(console, " - Okay!");
  SiteConfig& config = state.config;
  config = std::move(*found.read);
  state.configFile = found.path;
  // The line that names a configured directory, or the line of PNLWRT.CFG that lacks one.
  const auto pathTried = [&](const std::string& path, int line, bool wantDirectory) {
    if (path.empty()) return triedLine(found.path, "line " + std::to_string(line) + " is empty");
    return triedLine(path, pathProblem(path, wantDirectory));
  };

  config.bbsPath = fromConfigDirectory(found.dir, removeTrailingSeparator(config.bbsPath));
  if (!isDirectory(config.bbsPath)) {
    return failureScreen(console, state, 1,
                         {"The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid.",
                          adviceLine(pathProblemKind(config.bbsPath), kCheckConfigLine),
                          pathTried(config.bbsPath, 1, true)});
  }
  const std::string levelFile = findFile(config.bbsPath, kLevelFileName);
  if (!isFile(levelFile)) {
    return failureScreen(
        console, state, 1,
        {"Your DAILYLMT.DAT file wasn't found in the path you specified.",
         adviceLine(pathProblemKind(levelFile), kCheckConfigLine), pathTried(levelFile, 1, false)});
  }

  // Cleaned without a word, then read while "Reading DAILYLMT.DAT file." stands; the
  // screen is shown before each step, as either may take a while on a large file.
  // A check writes nothing: the file is read as the cleaning would leave it.
  showConsole(console);
  BbsFileCleaning cleaning;
  if (!state.writesNothing) {
    cleaning = cleanBbsFile(console, state.confirmed, config.bbsPath, levelFile, kLevelFileName,
                            kLevelTempName);
  }
  if (cleaning.lock == LockOutcome::kGaveUp) return StartupReport{StartupOutcome::kFailed};
  const auto unreadable = [&](const Error& error) {
    return failureScreen(
        console, state, 1,
        {"Your DAILYLMT.DAT file could not be read: " + shortened(error.reason, 37),
         adviceLine(error.kind, kCheckConfigLine), triedLine(levelFile, error.reason)});
  };
  if (cleaning.unreadable) return unreadable(*cleaning.unreadable);
  printText(console, "Reading DAILYLMT.DAT file.");
  showConsole(console);
  Result<LevelList> levels = readLevelFile(levelFile, cleaning.lines);
  if (!levels) return unreadable(levels.error());
  const int lockWarnings = cleaning.lockWarnings;
  state.levels = std::move(*levels);
  printLine(console, " - Okay!");
  std::vector<std::string> warnings = std::move(cleaning.warnings);
  for (std::string& warning : levelListWarnings(state.levels))
    warnings.push_back(std::move(warning));
  for (const std::string& warning : warnings) printMessage(console, warning);
  StartupReport report{StartupOutcome::kMenu, lockWarnings + static_cast<int>(warnings.size())};

  config.displayPath = fromConfigDirectory(found.dir, removeTrailingSeparator(config.displayPath));
  if (!isDirectory(config.displayPath)) {
    return failureScreen(console, state, 1,
                         {"The path to your SF display files is invalid.",
                          adviceLine(pathProblemKind(config.displayPath), kSeeCfgLine),
                          pathTried(config.displayPath, 2, true)});
  }
  if (config.bbsName.empty()) {
    return failureScreen(console, state, 1,
                         {"Your BBS Name wasn't found in the PNLWRT.CFG file.",
                          std::string(kSeeCfgLine), triedLine(found.path, "line 3 is empty")});
  }
  // The name goes into every display file: in code page 437, with nothing that would
  // act on a caller's terminal.
  DisplayName name = displayBbsName(config.bbsName, config.unicodeText);
  config.bbsName = std::move(name.text);
  if (config.bbsName.size() > kMaxBbsName) config.bbsName.resize(kMaxBbsName);
  const std::vector<std::string> nameWarnings = bbsNameWarnings(name);
  for (const std::string& warning : nameWarnings) printMessage(console, warning);
  report.warnings += static_cast<int>(nameWarnings.size());

  // The menu clears the screen: give the sysop time to read the warnings. Keys that
  // come from a script are for the menu, so then nothing waits.
  if (report.warnings > 0 && inputIsTerminal(console) && !state.unattended) {
    printLine(console, "");
    printLine(console, "Press any key to continue.....");
    if (!waitKey(console)) report.outcome = StartupOutcome::kInputEnded;
  }
  return report;
}

}  // namespace pw
