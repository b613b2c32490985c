// The main menu loop, the confirmation prompt before a run, and the two help pages.
#include <string>
#include <string_view>
#include <vector>

#include "app/check_run.h"
#include "app/generation_run.h"
#include "app/shell.h"

namespace pw {
namespace {

// The area's title and name, as a choice at the menu sets them.
void chooseArea(ShellState& state, const AreaSpec& spec) {
  state.menuTitle = state.config.bbsName + std::string(spec.titleSuffix);
  state.areaName = std::string(spec.areaName);
}

constexpr unsigned char kSingleLine = 0xC4;
constexpr int kExitPauseSeconds = 2;

std::string repeated(unsigned char byte, std::size_t count) {
  return std::string(count, static_cast<char>(byte));
}

constexpr std::string_view kHelpPageOne[] = {
    "",
    "Help",
    "\xC4\xC4\xC4\xC4",
    "",
    "Panelwright will make new Spitfire BBS menus for your Main, Message, Files,",
    "Doors, and Sysop areas, based on your selection from the main Panelwright menu.",
    "The choices are:",
    "",
    "                    <1> Doors",
    "                    <2> Main",
    "                    <3> Message",
    "                    <4> Files",
    "                    <5> Sysop",
    "                    <6> Help - what you're reading now",
    "                    <7> Exit from Panelwright",
    "",
    "The new menus, in whatever area(s) you select, will be created based on",
    "the data contained in your DAILYLMT.DAT file, and each menu will include",
    "ONLY those options that that given security access level is granted access",
    "to, based on the data contained in the individual ????.MNU file itself.",
    "",
    "Press any key to continue.",
};

constexpr std::string_view kHelpPageTwo[] = {
    "",
    "Help - Page Two",
    "\xC4\xC4\xC4\xC4",
    "",
    "CAUTION:",
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD",  // double line under the caution
    "Choosing any option that creates menus will result in new display files",
    "being created for ALL the security access levels contained in your",
    "DAILYLMT.DAT file! This program will NOT allow you to create new display",
    "files for individual access levels, selectively!",
    "",
    "If you have display files for any types of menus that you do NOT want to",
    "be replaced with new ones, make sure to copy them into another directory",
    "on your hard drive BEFORE making new menus with Panelwright. You can then",
    "manually copy them back into your Spitfire display directory after you",
    "have created your new menu display files with this program.",
    "",
    "Press any key to return to Panelwright Main Menu.",
};

template <std::size_t N>
bool showHelpPage(Console& console, ShellState& state, const std::string_view (&page)[N]) {
  drawHeader(console, state.confirmed);
  for (std::string_view row : page) printLine(console, row);
  return waitKey(console).has_value();
}

void drawMenu(Console& console, ShellState& state) {
  drawHeader(console, state.confirmed);
  printLine(console, "");
  printLine(console, "Please Choose:");
  printLine(console, repeated(kSingleLine, 13));
  printLine(console, "");
  printText(console, "<1> Doors Menus");
  printText(console, " <2> Main Menus");
  printText(console, " <3> Message Menus");
  printLine(console, " <4> Files Menus");
  printText(console, "<5> Sysop Menus");
  printText(console, " <6> Help Me!!!");
  printLine(console, " <7> Exit Panelwright");
  printLine(console, "");
  printText(console, "Your Choice (1 - 7): ");
}

bool isMenuChoice(const Key& key) {
  return key.size() == 1 && key[0] >= '1' && key[0] <= '7';
}

}  // namespace

bool askConfirmation(Console& console, ShellState& state) {
  beep(console);
  printText(console, "If you proceed, ALL your ");
  printText(console, state.areaName);
  printLine(console, " Menus will");
  printLine(console, "be replaced with new ones. Are you SURE you want");
  printText(console, "to proceed (y/N)");
  std::optional<Key> key = waitKey(console);
  if (!key) return false;
  printLine(console, *key);
  printLine(console, "");
  state.confirmed = (*key == "y" || *key == "Y") ? 1 : 0;
  return true;
}

bool showHelp(Console& console, ShellState& state) {
  return showHelpPage(console, state, kHelpPageOne) && showHelpPage(console, state, kHelpPageTwo);
}

namespace {

// The status of a program that reached Exit or the end of its input: the input ending
// counts as Exit.
int exitStatus(int warnings) {
  return warnings > 0 ? kExitWarned : kExitOk;
}

}  // namespace

int runMainMenu(Console& console, ShellState& state, int startupWarnings) {
  int warnings = startupWarnings;
  for (;;) {
    drawMenu(console, state);
    std::optional<Key> key;
    do {
      key = waitKey(console);
      if (!key) return exitStatus(warnings);
    } while (!isMenuChoice(*key));
    printLine(console, *key);
    printLine(console, "");

    char choice = (*key)[0];
    if (const AreaSpec* spec = findAreaByDigit(choice)) {
      chooseArea(state, *spec);
      if (!askConfirmation(console, state)) return exitStatus(warnings);
      if (state.confirmed == 1) {
        const RunReport run = runGeneration(console, state, *spec);
        warnings += run.warnings;
        switch (run.outcome) {
          case RunOutcome::kBackToMenu:
            break;
          case RunOutcome::kFailed:
            return kExitFailure;
          case RunOutcome::kInputEnded:
            return exitStatus(warnings);
        }
      }
    } else if (choice == '6') {
      if (!showHelp(console, state)) return exitStatus(warnings);
    } else {
      printLine(console, "Exiting from Panelwright......");
      // The pause lets a sysop at the keyboard read the line; keys from a pipe or a
      // file have nobody reading.
      if (inputIsTerminal(console)) pause(console, kExitPauseSeconds);
      clearScreen(console);
      return exitStatus(warnings);
    }
  }
}

namespace {

// The areas' runs one after another, as the menu would make them once confirmed, with
// nothing waited for; a failure screen ends them.
int makeAreas(Console& console, ShellState& state, const std::vector<MenuArea>& areas,
              int startupWarnings) {
  int warnings = startupWarnings;
  for (MenuArea area : areas) {
    const AreaSpec& spec = areaSpec(area);
    chooseArea(state, spec);
    const RunReport run = runGeneration(console, state, spec);
    warnings += run.warnings;
    if (run.outcome == RunOutcome::kFailed) return kExitFailure;
  }
  return exitStatus(warnings);
}

// The areas' checks one after another: 0 when every file is up to date, 2 when any is
// not; a failure screen ends them. Start-up's warnings are shown but do not count, so
// that 2 says only that a run would change something.
int checkAreas(Console& console, ShellState& state, const std::vector<MenuArea>& areas) {
  bool allUpToDate = true;
  for (MenuArea area : areas) {
    const AreaSpec& spec = areaSpec(area);
    chooseArea(state, spec);
    const CheckReport check = runCheck(console, state, spec);
    if (check.failed) return kExitFailure;
    if (check.notUpToDate > 0) allUpToDate = false;
  }
  return allUpToDate ? kExitOk : kExitWarned;
}

}  // namespace

int runShell(Console& console, const std::string& workDir) {
  ShellRequest request;
  request.config.workDir = workDir;
  return runShell(console, request);
}

int runShell(Console& console, const ShellRequest& request) {
  ShellState state;
  state.unattended = request.mode != ShellMode::kMenu;
  state.writesNothing = request.mode == ShellMode::kCheck;
  const StartupReport startup = runStartup(console, state, request.config);
  switch (startup.outcome) {
    case StartupOutcome::kMenu:
      if (request.mode == ShellMode::kMake) {
        return makeAreas(console, state, request.areas, startup.warnings);
      }
      if (request.mode == ShellMode::kCheck) return checkAreas(console, state, request.areas);
      return runMainMenu(console, state, startup.warnings);
    case StartupOutcome::kFailed:
      return kExitFailure;
    case StartupOutcome::kInputEnded:
      return exitStatus(startup.warnings);
  }
  return kExitFailure;
}

}  // namespace pw
