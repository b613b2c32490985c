// One area's run or check on the console: the plan's reading told as it goes, then the
// levels written (a run) or the files compared (a check), every notice printed.
#include "app/area_screen.h"

#include <string>
#include <string_view>

#include "app/messages.h"
#include "display/area_run.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// A count as the totals lines show it: a space, the digits, a space.
std::string consoleCount(std::size_t count) {
  std::string text = " ";
  text += std::to_string(count);
  text += ' ';
  return text;
}

// The area's screen while its plan is made: the reading line left unfinished while the
// file is cleaned and read, and whatever a lock's wait prints under it.
struct ReadingScreen {
  Console& console;
  std::string readingLine;
  OpenLine line;
  int warnings = 0;           // of the notices told as they came
  ToldLines* told = nullptr;  // a run's: every notice remembered, to be shown again
};

AreaProgress drawnProgress(ReadingScreen& screen) {
  AreaProgress progress;
  progress.wait = drawnLockWait(screen.console, screen.line);
  progress.told = [&screen](const Notices& notices) {
    printNoticesUnder(screen.console, screen.line, notices, screen.told);
    screen.warnings += warningCount(notices);
  };
  progress.reading = [&screen] {
    printText(screen.console, screen.readingLine);
    showConsole(screen.console);  // the line stands unfinished while the file is read
    screen.line.open = true;
  };
  return progress;
}

// The header, then the plan with its reading told; the failure screen when it fails.
// Ends the reading line with " - Okay!" (written again first when lines broke it).
AreaPlan drawPlan(ReadingScreen& screen, const ShellState& state, const AreaSpec& spec, PlanFor use,
                  const AreaProgress& progress) {
  Console& console = screen.console;
  drawHeader(console);
  printLine(console, "");
  AreaPlan plan = planArea(state.site, spec, use, progress);
  const std::string path = pathIn(state.site.bbsDir, plan.menuName);
  switch (plan.failure) {
    case PlanFailure::kNone:
      break;
    case PlanFailure::kMenuMissing:
    case PlanFailure::kMenuUnreadable:
      menuFileFailure(console, spec, path, plan.failure == PlanFailure::kMenuMissing,
                      plan.problem.value_or(Error{path, ""}));
      return plan;
    case PlanFailure::kGaveUp:
      gaveUpFailure(console);
      return plan;
    case PlanFailure::kLockFailed:
      lockFailure(console, plan.problem.value_or(Error{}));
      return plan;
    case PlanFailure::kDisplayUnreadable:
      displayDirectoryFailure(console, plan.problem.value_or(Error{}));
      return plan;
  }
  if (screen.line.broken) printText(console, screen.readingLine);
  printLine(console, " - Okay!");
  screen.line = OpenLine{};
  return plan;
}

// "1 display file", "2 display files".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The run's closing line: what was written, what was already right, what was kept,
// what failed.
std::string summaryLine(const RunReport& report, std::size_t levelCount) {
  std::string summary = "Wrote " + counted(report.filesWritten, "display file", "display files") +
                        " for " + counted(levelCount, "security level", "security levels");
  if (report.filesUpToDate > 0) {
    summary += "; " + std::to_string(report.filesUpToDate) +
               (report.filesUpToDate == 1 ? " was already up to date" : " were already up to date");
  }
  if (report.filesKept > 0) {
    summary += "; " + std::to_string(report.filesKept) +
               (report.filesKept == 1 ? " read-only file was kept as it is"
                                      : " read-only files were kept as they are");
  }
  if (report.filesChanged > 0) {
    summary += "; " + std::to_string(report.filesChanged) +
               (report.filesChanged == 1 ? " changed meanwhile was kept as it is"
                                         : " changed meanwhile were kept as they are");
  }
  if (report.filesNotWritten > 0) {
    summary += "; " + std::to_string(report.filesNotWritten) + " could not be written";
  }
  summary += '.';
  return summary;
}

// The check's closing line: how many of the area's files a run would write.
std::string checkLine(const CheckReport& report, const AreaSpec& spec) {
  const std::string area(spec.areaName);
  const std::string count = std::to_string(report.files);
  if (report.notUpToDate == 0) {
    return report.files == 1
               ? "The 1 display file of the " + area + " area is up to date."
               : "All " + count + " display files of the " + area + " area are up to date.";
  }
  return std::to_string(report.notUpToDate) + " of " + count +
         (report.files == 1 ? " display file of the " : " display files of the ") + area +
         (report.notUpToDate == 1 ? " area is not up to date." : " area are not up to date.");
}

// Prints `notices` (remembered in `told` when it is given) and counts their warnings
// into `warnings`.
void tell(Console& console, const Notices& notices, int& warnings, ToldLines* told = nullptr) {
  printNotices(console, notices, told);
  warnings += warningCount(notices);
}

}  // namespace

RunReport runGeneration(Console& console, const ShellState& state, const AreaSpec& spec) {
  RunReport report;
  ToldLines told;
  ReadingScreen screen{console, "Reading " + std::string(spec.sourceFile) + " file.", {}, 0, &told};
  AreaProgress progress = drawnProgress(screen);
  AreaPlan plan = drawPlan(screen, state, spec, PlanFor::kRun, progress);
  report.warnings = screen.warnings;
  if (plan.failure != PlanFailure::kNone) {
    report.outcome = RunOutcome::kFailed;
    if (plan.failure == PlanFailure::kMenuUnreadable) report.menuUnreadable = plan.problem;
    return report;
  }
  tell(console, plan.cleaning, report.warnings, &told);
  const std::size_t levelCount = state.site.levels.levels.size();
  printText(console, "Total Security Levels: ");
  printLine(console, consoleCount(levelCount));
  printText(console, spec.totalsLabel);
  printLine(console, consoleCount(plan.menu.records));
  if (plan.ignored) tell(console, {*plan.ignored}, report.warnings, &told);
  tell(console, plan.records, report.warnings, &told);
  tell(console, plan.art.notes, report.warnings, &told);

  const std::string making =
      "Now making " + std::string(spec.progressLabel) + " for security level: ";
  progress.levelStarted = [&console, &making](const std::string& level) {
    printMessage(console, making + shortened(level, kMessageWidth - making.size()));
  };
  screen.warnings = 0;
  const AreaWrite done = writeArea(state.site, plan, progress);
  report.warnings += screen.warnings;
  report.filesWritten = done.written;
  report.filesUpToDate = done.upToDate;
  report.filesKept = done.kept;
  report.filesChanged = done.changedMeanwhile;
  report.filesNotWritten = done.notWritten;

  plan.locks = WorkLocks{};  // the work is done: an idle copy holds nothing
  // One line that stays when the failures have scrolled away.
  printLine(console, "");
  printMessage(console, summaryLine(report, levelCount));
  if (state.unattended) return report;
  // At the keyboard the screen is redrawn in place: what scrolled off it is nowhere else.
  if (inputIsTerminal(console)) showToldAgain(console, told);
  printLine(console, "Press any key to continue.....");
  if (!waitKey(console)) report.outcome = RunOutcome::kInputEnded;
  return report;
}

CheckReport runCheck(Console& console, const ShellState& state, const AreaSpec& spec) {
  CheckReport report;
  ReadingScreen screen{console, "Reading " + std::string(spec.sourceFile) + " file.", {}, 0};
  const AreaPlan plan = drawPlan(screen, state, spec, PlanFor::kCheck, drawnProgress(screen));
  if (plan.failure != PlanFailure::kNone) {
    report.failed = true;
    return report;
  }
  // A run cleans SFDOOR.MNU first and tells what that dropped.
  tell(console, plan.cleaning, report.warnings);
  if (plan.ignored) tell(console, {*plan.ignored}, report.warnings);
  tell(console, plan.records, report.warnings);
  tell(console, plan.art.notes, report.warnings);
  // As a run tells them: the notes on what callers meet after every warning.
  Notices fileNotes;
  Notices callerNotes;
  for (const Notice& note : plan.check.notes) {
    (isCallerNote(note.kind) ? callerNotes : fileNotes).push_back(note);
  }
  for (const Notice& note : plan.notes) callerNotes.push_back(note);
  tell(console, fileNotes, report.warnings);
  tell(console, callerNotes, report.warnings);
  report.files = plan.check.files;
  report.notUpToDate = plan.check.outOfDate;
  printLine(console, "");
  printMessage(console, checkLine(report, spec));
  return report;
}

}  // namespace pw
