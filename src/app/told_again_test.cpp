// Tests of the warnings and notes shown again before a run's closing key, on the screen
// model: what scrolled away comes back, what is still in view is not repeated.
#include "app/told_again.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_test_support.h"

namespace pw {
namespace {

using testing::screenRows;

// The screen's rows from the first that holds `text` on, up to the last non-blank one.
std::vector<std::string> rowsFrom(const Console& console, const std::string& text) {
  std::vector<std::string> rows = screenRows(console, kScreenHeight);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text)
      return std::vector<std::string>(rows.begin() + static_cast<long>(i), rows.end());
  }
  return {};
}

const std::string kHeading = "Told during the run, and scrolled off the screen since:";

void progress(Console& console, int lines) {
  for (int i = 1; i <= lines; ++i)
    printLine(console, "Now making Main Menu for security level: " + std::to_string(i));
}

TEST(ToldAgain, WhatScrolledAwayIsShownAgain) {
  Console console;
  clearScreen(console);
  ToldLines told;
  tellRemembered(console, told, "SFMAIN.MNU line 9: the level is odd.");
  progress(console, 5);
  tellRemembered(console, told, "A second warning.");
  // Still on the screen: nothing is repeated.
  const std::uint64_t before =
      console.screen.rowsGone + static_cast<std::uint64_t>(console.screen.cursorRow);
  showToldAgain(console, told);
  EXPECT_EQ(console.screen.rowsGone + static_cast<std::uint64_t>(console.screen.cursorRow), before);

  progress(console, 30);
  showToldAgain(console, told);
  EXPECT_EQ(rowsFrom(console, kHeading),
            (std::vector<std::string>{kHeading, "SFMAIN.MNU line 9: the level is odd.",
                                      "A second warning."}));
}

TEST(ToldAgain, AsManyAsFitThenHowManyMore) {
  Console console;
  clearScreen(console);
  ToldLines told;
  // 20 warnings of two rows each: 7 fit in 16 rows with the count of the rest.
  const std::string words(70, 'w');
  for (int i = 1; i <= 20; ++i)
    tellRemembered(console, told, words + " " + std::to_string(i) + " " + words);
  showToldAgain(console, told, 16);
  std::vector<std::string> want = {kHeading};
  for (int i = 1; i <= 7; ++i) {
    want.push_back(words + " " + std::to_string(i));
    want.push_back(words);
  }
  want.push_back("... and 13 more.");
  EXPECT_EQ(rowsFrom(console, kHeading), want);
}

TEST(ToldAgain, AClearedScreenCountsAsScrolledAway) {
  Console console;
  clearScreen(console);
  ToldLines told;
  tellRemembered(console, told, "Told before the screen was cleared.");
  clearScreen(console);
  showToldAgain(console, told);
  EXPECT_EQ(rowsFrom(console, kHeading),
            (std::vector<std::string>{kHeading, "Told before the screen was cleared."}));
}

}  // namespace
}  // namespace pw
