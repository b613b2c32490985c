// The main menu's key rules, the prompt and the help pages on the screen model.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "app/area_screen.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "app/shell_test_support.h"
#include "app/startup.h"
#include "console/exit_status.h"

namespace pw {
namespace {

using namespace pw::testing;
namespace fs = std::filesystem;

// Each key before "7" must be refused by isMenuChoice: "0", "8" and "9" lie outside '1' to '7',
// "a" and "\r" are no digits, and kF1 is a key of two bytes where a choice has one. Were one of
// them taken, the later keys would answer the wrong prompt.
TEST(MainMenuTest, MenuIgnoresOtherKeysAndExits) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"0", "8", "9", "a", "\r", kF1, "7"}), kExitOk);
  // Exit clears the screen: check the menu as it stood before through a declined prompt.
  Console menu;
  // None of these keys is a choice, so the menu loop uses them up without an echo and returns when
  // the input ends, leaving the menu on the screen.
  runWithKeys(menu, site, {"0", "8", "x", kF1, "\r"});
  expectHeader(menu);
  EXPECT_EQ(screenRows(menu, 11),
            (std::vector<std::string>{std::string(kTitleLine), std::string(kNoticeLine), "",
                                      "Please Choose:", std::string(13, '\xC4'), "",
                                      "<1> Doors Menus <2> Main Menus <3> Message Menus <4> "
                                      "Files Menus",
                                      "<5> Sysop Menus <6> Help Me!!! <7> Exit Panelwright", "",
                                      "Your Choice (1 - 7):", ""}));
  EXPECT_EQ(menu.screen.cursorRow, 9);
  // The expected row above shows no trailing blank, so only the cursor proves it was printed:
  // "Your Choice (1 - 7): " is 21 characters, which puts the cursor in column 21, counted from 0.
  EXPECT_EQ(menu.screen.cursorCol, 21);
}

TEST(MainMenuTest, PromptEchoesTheAnswer) {
  struct Case {
    Key answer;
    std::string echoed;
    bool confirmed;
  };
  // The F1 case gives its length because a NUL would end the string early: 16 characters of prompt
  // and the key's two bytes, 0 and ';', make 18. "\r" leaves no mark on the row.
  const Case cases[] = {
      {"n", "to proceed (y/N)n", false}, {"N", "to proceed (y/N)N", false},
      {"\r", "to proceed (y/N)", false}, {kF1, std::string("to proceed (y/N)\0;", 18), false},
      {"y", "to proceed (y/N)y", true},  {"Y", "to proceed (y/N)Y", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoed);
    Console console;
    console.pendingKeys = {c.answer};
    EXPECT_EQ(askConfirmation(console, areaSpec(MenuArea::Sysop)), c.confirmed);
    EXPECT_EQ(console.beepCount, 1);
    EXPECT_EQ(screenRows(console, 5),
              (std::vector<std::string>{"If you proceed, ALL your Sysop Menus will",
                                        "be replaced with new ones. Are you SURE you want",
                                        c.echoed, "", ""}));
    // The prompt fills rows 0 to 2, the echo ends row 2 and an empty line takes row 3, so what
    // follows starts on row 4.
    EXPECT_EQ(console.screen.cursorRow, 4);
  }
  Console ended;  // no key comes: neither yes nor no
  EXPECT_EQ(askConfirmation(ended, areaSpec(MenuArea::Sysop)), std::nullopt);
}

TEST(MainMenuTest, OnlyAConfirmedChoiceRuns) {
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    ScratchSite site;
    site.writeGoodBbs();
    Console console;
    // The choice, the answer, then no more keys: the program ends where it then waits.
    EXPECT_EQ(runWithKeys(console, site, {"5", answer}), kExitOk);
    // The display file tells the two answers apart, since the exit status is the same: "y" runs
    // the area and meets the end of input at the closing key, "n" meets it at the menu drawn
    // again.
    EXPECT_EQ(fs::exists(site.display / "SOP10.CLR"), answer[0] == 'y');
  }
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  console.pendingKeys = {"2", "n"};
  ShellState state;
  // The state must be filled by runStartup before the menu uses it; the assertion stops the test
  // if startup ended in any other way than at the menu.
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  runMainMenu(console, state, 0);
  // rowText counts rows from 1, so this is the row that screenRows gives at index 9. A menu not
  // drawn again would still show the echoed choice here, "Your Choice (1 - 7): 2".
  EXPECT_EQ(trimmed(rowText(console.screen, 10)), "Your Choice (1 - 7):") << "menu drawn anew";
}

TEST(MainMenuTest, PromptRowsUnderTheMenu) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  console.pendingKeys = {"4"};
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  runMainMenu(console, state, 0);  // ends at the prompt: no key left
  // The echo of the choice ends row 9 and an empty line takes row 10, so the prompt begins on row
  // 11 with the menu still above it.
  EXPECT_EQ(screenRows(console, 15)[9], "Your Choice (1 - 7): 4");
  EXPECT_EQ(screenRows(console, 15)[10], "");
  EXPECT_EQ(screenRows(console, 15)[11], "If you proceed, ALL your Files Menus will");
  EXPECT_EQ(screenRows(console, 15)[12], "be replaced with new ones. Are you SURE you want");
  EXPECT_EQ(screenRows(console, 15)[13], "to proceed (y/N)");
}

TEST(MainMenuTest, HelpPagesTurnOnAnyKey) {
  ScratchSite site;
  site.writeGoodBbs();
  Console pageOne;
  runWithKeys(pageOne, site, {"6"});
  expectHeader(pageOne);
  std::vector<std::string> rows = screenRows(pageOne, 25);
  EXPECT_EQ(rows[3], "Help");
  EXPECT_EQ(rows[4], std::string(4, '\xC4'));
  EXPECT_EQ(rows[10], "                    <1> Doors");
  EXPECT_EQ(rows[23], "Press any key to continue.");
  // Two header rows and the page's 22 lines fill rows 0 to 23.
  EXPECT_EQ(pageOne.screen.cursorRow, 24) << "page one leaves the cursor on row 25";

  Console pageTwo;
  runWithKeys(pageTwo, site, {"6", kF1});
  rows = screenRows(pageTwo, 20);
  EXPECT_EQ(rows[3], "Help - Page Two");
  EXPECT_EQ(rows[7], std::string(7, '\xCD'));
  EXPECT_EQ(rows[19], "Press any key to return to Panelwright Main Menu.");

  Console back;
  // Escape turns page one and "q" turns page two: neither key leaves the help early or reaches the
  // menu as a choice.
  runWithKeys(back, site, {"6", "\x1b", "q"});
  EXPECT_EQ(trimmed(rowText(back.screen, 4)), "Please Choose:");
}

}  // namespace
}  // namespace pw
