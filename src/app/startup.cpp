// Start-up: the first screen, PNLWRT.CFG and the checks of its three lines, and the
// level list, with a failure screen for every check that fails.
#include <algorithm>
#include <string>
#include <string_view>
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

}  // namespace

StartupReport runStartup(Console& console, ShellState& state, const std::string& workDir) {
  clearScreen(console);
  printLine(console, kTitleLine);
  printLine(console, kNoticeLine);
  printLine(console, "");
  printText(console, "Reading PNLWRT.CFG file.");
  Result<SiteConfig> read = readSiteConfig(workDir);
  if (!read) {
    return failureScreen(console, state, 2,
                         {"Your PNLWRT.CFG file is not setup correctly, or was not found.",
                          "Make sure PNLWRT.CFG exists in the same directory as this program,",
                          "and that it is setup correctly. Read PNLWRT.DOC for details."});
  }
  printLine(console, " - Okay!");
  SiteConfig& config = state.config;
  config = std::move(*read);

  config.bbsPath = removeTrailingSeparator(config.bbsPath);
  if (!isDirectory(config.bbsPath)) {
    return failureScreen(console, state, 1,
                         {"The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid.",
                          std::string(kCheckConfigLine)});
  }
  const std::string levelFile = findFile(config.bbsPath, kLevelFileName);
  if (!isFile(levelFile)) {
    return failureScreen(console, state, 1,
                         {"Your DAILYLMT.DAT file wasn't found in the path you specified.",
                          std::string(kCheckConfigLine)});
  }

  // Cleaned without a word, then read while "Reading DAILYLMT.DAT file." stands; the
  // screen is shown before each step, as either may take a while on a large file.
  showConsole(console);
  BbsFileCleaning cleaning = cleanBbsFile(console, state.confirmed, config.bbsPath, levelFile,
                                          kLevelFileName, kLevelTempName);
  if (cleaning.lock == LockOutcome::kGaveUp) return StartupReport{StartupOutcome::kFailed};
  const auto unreadable = [&](const Error& error) {
    return failureScreen(
        console, state, 1,
        {"Your DAILYLMT.DAT file could not be read: " + shortened(error.reason, 37),
         std::string(kCheckConfigLine)});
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
  if (std::all_of(state.levels.levels.begin(), state.levels.levels.end(),
                  [](const std::string& level) { return level.empty(); })) {
    warnings.push_back("DAILYLMT.DAT holds no security level: no menus can be made from it.");
  }
  if (state.levels.ignoredLines > 0) {
    warnings.push_back("Only the first " + std::to_string(kMaxLevels) +
                       " security levels are used; " + std::to_string(state.levels.ignoredLines) +
                       " more lines were ignored.");
  }
  if (state.levels.lfLineEnds) {
    // The BBS reads the file too, and it needs CR LF: read as it would, but say so.
    const std::size_t count = state.levels.levels.size();
    warnings.push_back("DAILYLMT.DAT has lines that end in LF alone; the BBS needs CR LF. Only " +
                       std::to_string(count) +
                       (count == 1 ? " security level was read." : " security levels were read."));
  }
  for (const std::string& warning : warnings) printMessage(console, warning);
  StartupReport report{StartupOutcome::kMenu, lockWarnings + static_cast<int>(warnings.size())};

  config.displayPath = removeTrailingSeparator(config.displayPath);
  if (!isDirectory(config.displayPath)) {
    return failureScreen(
        console, state, 1,
        {"The path to your SF display files is invalid.", std::string(kSeeCfgLine)});
  }
  if (config.bbsName.empty()) {
    return failureScreen(
        console, state, 1,
        {"Your BBS Name wasn't found in the PNLWRT.CFG file.", std::string(kSeeCfgLine)});
  }
  if (config.bbsName.size() > kMaxBbsName) config.bbsName.resize(kMaxBbsName);

  // The menu clears the screen: give the sysop time to read the warnings. Keys that
  // come from a script are for the menu, so then nothing waits.
  if (report.warnings > 0 && inputIsTerminal(console)) {
    printLine(console, "");
    printLine(console, "Press any key to continue.....");
    if (!waitKey(console)) report.outcome = StartupOutcome::kInputEnded;
  }
  return report;
}

}  // namespace pw
