// Start-up: the first screen, and the site's reading drawn as it goes: its warnings,
// and a failure screen for the check that fails.
#include "app/startup.h"

#include <string>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "bbsdata/bbs_file_cleaning.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// Shows a failure screen: the header, `emptyLines` empty rows, the message lines.
StartupReport failureScreen(Console& console, int emptyLines,
                            const std::vector<std::string>& lines) {
  drawHeader(console);
  for (int i = 0; i < emptyLines; ++i) printLine(console, "");
  for (const std::string& line : lines) printLine(console, line);
  return StartupReport{StartupOutcome::kFailed};
}

// The failure screen of a check of the reading.
StartupReport drawSiteFailure(Console& console, const SiteFailure& failure) {
  std::vector<std::string> lines;
  int emptyLines = 1;
  switch (failure.check) {
    case SiteCheck::kConfigFile:
      emptyLines = 2;
      lines = {"Your PNLWRT.CFG file is not setup correctly, or was not found.",
               "Make sure PNLWRT.CFG exists in the same directory as this program,",
               "and that it is setup correctly. Read PNLWRT.DOC for details."};
      break;
    case SiteCheck::kBbsPath:
      lines = {"The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid.",
               std::string(kCheckConfigLine)};
      break;
    case SiteCheck::kLevelFile:
      lines = {"Your DAILYLMT.DAT file wasn't found in the path you specified.",
               std::string(kCheckConfigLine)};
      break;
    case SiteCheck::kLevelFileRead:
      lines = {"Your DAILYLMT.DAT file could not be read: " +
                   shortened(failure.tried.empty() ? "" : failure.tried.front().reason, 37),
               std::string(kCheckConfigLine)};
      break;
    case SiteCheck::kDisplayPath:
      lines = {"The path to your SF display files is invalid.", std::string(kSeeCfgLine)};
      break;
    case SiteCheck::kBbsName:
      lines = {"Your BBS Name wasn't found in the PNLWRT.CFG file.", std::string(kSeeCfgLine)};
      break;
  }
  // A file that is there but held or refused: what to do about that, instead of how
  // to set up PNLWRT.CFG.
  const ErrorKind kind = failure.tried.empty() ? ErrorKind::kOther : failure.tried.back().kind;
  if (const std::string advice = adviceLine(kind, ""); !advice.empty()) {
    lines.resize(1);
    lines.push_back(advice);
  }
  for (const Error& tried : failure.tried) lines.push_back(triedLine(tried.path, tried.reason));
  return failureScreen(console, emptyLines, lines);
}

void drawWarnings(Console& console, const Notices& warnings, StartupReport& report) {
  printNotices(console, warnings);
  report.warnings += warningCount(warnings);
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
  LocatedSite located = locateSite(source);
  if (located.failure && located.failure->check == SiteCheck::kConfigFile) {
    return drawSiteFailure(console, *located.failure);
  }
  printLine(console, " - Okay!");
  if (located.failure) return drawSiteFailure(console, *located.failure);

  // Cleaned without a word, then read while "Reading DAILYLMT.DAT file." stands; the
  // screen is shown before each step, as either may take a while on a large file.
  // A check writes nothing: the file is read as the cleaning would leave it.
  showConsole(console);
  const SiteLocation& location = located.location;
  BbsFileCleaning cleaning;
  if (!state.writesNothing) {
    OpenLine line;  // the screen's last line is ended
    cleaning = cleanBbsFile(location.bbsDir, location.levelName, kLevelFileName, kLevelTempName,
                            drawnLockWait(console, line));
    printNotices(console, cleaning.lockNotices);
  } else {
    cleaning.notices = warningsOfACleaning(location.bbsDir, location.levelName, kLevelFileName);
  }
  if (cleaning.lock == LockOutcome::kGaveUp) {
    gaveUpFailure(console);
    return StartupReport{StartupOutcome::kFailed};
  }
  if (cleaning.unreadable) {
    return drawSiteFailure(console, SiteFailure{SiteCheck::kLevelFileRead, {*cleaning.unreadable}});
  }
  printText(console, "Reading DAILYLMT.DAT file.");
  showConsole(console);
  LoadedSite loaded = readSite(std::move(located.location), cleaning.lines);
  if (loaded.failure && loaded.failure->check == SiteCheck::kLevelFileRead) {
    return drawSiteFailure(console, *loaded.failure);
  }
  printLine(console, " - Okay!");
  StartupReport report{StartupOutcome::kMenu, warningCount(cleaning.lockNotices)};
  drawWarnings(console, cleaning.notices, report);
  drawWarnings(console, loaded.site.warnings.levels, report);
  state.site = std::move(loaded.site);
  if (loaded.failure) return drawSiteFailure(console, *loaded.failure);
  drawWarnings(console, state.site.warnings.name, report);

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
