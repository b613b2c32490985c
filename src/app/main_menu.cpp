// The main menu loop, the confirmation prompt before a run, and the two help pages.
#include "app/main_menu.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/area_screen.h"
#include "console/exit_status.h"

namespace pw {
namespace {

constexpr unsigned char kSingleLine = 0xC4;
// The choices after the areas'.
constexpr char kHelpDigit = static_cast<char>('1' + kAreaTable.size());
constexpr char kExitDigit = static_cast<char>(kHelpDigit + 1);
constexpr int kExitPauseSeconds = 2;

std::string repeated(unsigned char byte, std::size_t count) {
  return std::string(count, static_cast<char>(byte));
}

// The menu's options in their order; each area's names the area by its row of the area
// table, which the check below holds them to.
constexpr std::string_view kMenuOptions[] = {
    "<1> Doors Menus", "<2> Main Menus", "<3> Message Menus",    "<4> Files Menus",
    "<5> Sysop Menus", "<6> Help Me!!!", "<7> Exit Panelwright",
};

// True when `option` is "<digit> name" followed by `tail`, for the area of `spec`.
constexpr bool namesArea(std::string_view option, const AreaSpec& spec, std::string_view tail) {
  const std::string_view name = spec.areaName;
  return option.size() == 4 + name.size() + tail.size() && option[0] == '<' &&
         option[1] == spec.menuDigit && option.substr(2, 2) == "> " &&
         option.substr(4, name.size()) == name && option.substr(4 + name.size()) == tail;
}

// The menu, the help page and the choice digits follow the area table.
constexpr bool choicesFollowTheTable() {
  if (std::size(kMenuOptions) != kAreaTable.size() + 2 || kExitDigit != '7') return false;
  for (std::size_t i = 0; i < kAreaTable.size(); ++i) {
    if (!namesArea(kMenuOptions[i], kAreaTable[i], " Menus")) return false;
  }
  return kMenuOptions[kAreaTable.size()][1] == kHelpDigit &&
         kMenuOptions[kAreaTable.size() + 1][1] == kExitDigit;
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

// Page one's lines of the areas, from its ninth row on, follow the area table too.
constexpr bool helpFollowsTheTable() {
  constexpr std::size_t kFirstArea = 8;
  constexpr std::size_t kIndent = 20;
  for (std::size_t i = 0; i < kAreaTable.size(); ++i) {
    if (!namesArea(kHelpPageOne[kFirstArea + i].substr(kIndent), kAreaTable[i], "")) return false;
  }
  return true;
}
static_assert(choicesFollowTheTable() && helpFollowsTheTable(),
              "the menu and the help page name the areas of kAreaTable, in its order");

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
bool showHelpPage(Console& console, const std::string_view (&page)[N]) {
  drawHeader(console);
  for (std::string_view row : page) printLine(console, row);
  return waitKey(console).has_value();
}

void drawMenu(Console& console) {
  drawHeader(console);
  printLine(console, "");
  printLine(console, "Please Choose:");
  printLine(console, repeated(kSingleLine, 13));
  printLine(console, "");
  printText(console, kMenuOptions[0]);
  // Each option after the first of a row stands one blank from the one before.
  for (std::size_t i = 1; i < 4; ++i) {
    printText(console, " ");
    printText(console, kMenuOptions[i]);
  }
  printLine(console, "");
  printText(console, kMenuOptions[4]);
  for (std::size_t i = 5; i < 7; ++i) {
    printText(console, " ");
    printText(console, kMenuOptions[i]);
  }
  printLine(console, "");
  printLine(console, "");
  printText(console, "Your Choice (1 - 7): ");
}

bool isMenuChoice(const Key& key) {
  return key.size() == 1 && key[0] >= '1' && key[0] <= kExitDigit;
}

}  // namespace

std::optional<bool> askConfirmation(Console& console, const AreaSpec& spec) {
  beep(console);
  printText(console, "If you proceed, ALL your ");
  printText(console, spec.areaName);
  printLine(console, " Menus will");
  printLine(console, "be replaced with new ones. Are you SURE you want");
  printText(console, "to proceed (y/N)");
  std::optional<Key> key = waitKey(console);
  if (!key) return std::nullopt;
  printLine(console, *key);
  printLine(console, "");
  return *key == "y" || *key == "Y";
}

bool showHelp(Console& console) {
  return showHelpPage(console, kHelpPageOne) && showHelpPage(console, kHelpPageTwo);
}

int runMainMenu(Console& console, const ShellState& state, int startupWarnings) {
  // Reaching Exit and the input ending alike end with what was told on the way.
  Told told;
  told.warnings = startupWarnings;
  for (;;) {
    drawMenu(console);
    std::optional<Key> key;
    do {
      key = waitKey(console);
      if (!key) return exitStatus(told);
    } while (!isMenuChoice(*key));
    printLine(console, *key);
    printLine(console, "");

    char choice = (*key)[0];
    if (const AreaSpec* spec = findAreaByDigit(choice)) {
      const std::optional<bool> confirmed = askConfirmation(console, *spec);
      if (!confirmed) return exitStatus(told);
      if (*confirmed) {
        const RunReport run = runGeneration(console, state, *spec);
        told.warnings += run.warnings;
        told.notWritten = told.notWritten || run.filesNotWritten > 0;
        switch (run.outcome) {
          case RunOutcome::kBackToMenu:
            break;
          case RunOutcome::kFailed:
            told.failed = true;
            return exitStatus(told);
          case RunOutcome::kInputEnded:
            return exitStatus(told);
        }
      }
    } else if (choice == kHelpDigit) {
      if (!showHelp(console)) return exitStatus(told);
    } else {
      printLine(console, "Exiting from Panelwright......");
      // The pause lets a sysop at the keyboard read the line; keys from a pipe or a
      // file have nobody reading.
      if (inputIsTerminal(console)) pause(console, kExitPauseSeconds);
      clearScreen(console);
      return exitStatus(told);
    }
  }
}

}  // namespace pw
