// Start-up: the first screen, and the site's reading drawn as it goes: its warnings,
// and a failure screen for the check that fails.
#include "app/startup.h"

#include <string>
#include <utility>
#include <vector>

#include "app/messages.h"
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
  // DAILYLMT.DAT is cleaned without a word, then read while "Reading DAILYLMT.DAT file."
  // stands; the screen is shown before each step, as either may take a while on a large
  // file. A check writes nothing: the file is read as the cleaning would leave it.
  OpenLine line;  // each step's line is ended before the cleaning's lock is waited for
  SiteProgress progress;
  progress.wait = drawnLockWait(console, line);
  int lockWarnings = 0;
  progress.told = [&console, &lockWarnings](const Notices& notices) {
    printNotices(console, notices);
    lockWarnings += warningCount(notices);
  };
  progress.configRead = [&console] {
    printLine(console, " - Okay!");
    showConsole(console);
  };
  progress.levelsReading = [&console] {
    printText(console, "Reading DAILYLMT.DAT file.");
    showConsole(console);
  };
  bool levelsRead = false;  // a failure after it follows the warnings
  progress.levelsRead = [&console, &levelsRead] {
    printLine(console, " - Okay!");
    levelsRead = true;
  };
  StartedSite started = startSite(source, !state.writesNothing, progress);
  if (started.gaveUp) {
    gaveUpFailure(console);
    return StartupReport{StartupOutcome::kFailed};
  }
  if (started.lockFailed) {
    lockFailure(console, *started.lockFailed);
    return StartupReport{StartupOutcome::kFailed};
  }
  if (started.failure && !levelsRead) return drawSiteFailure(console, *started.failure);
  StartupReport report{StartupOutcome::kMenu, lockWarnings};
  drawWarnings(console, started.cleaning, report);
  drawWarnings(console, started.site.warnings.levels, report);
  state.site = std::move(started.site);
  if (started.failure) return drawSiteFailure(console, *started.failure);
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
