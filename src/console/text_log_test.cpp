// The text log of the screens: rows as lines of text, what scrolled off, and a row that
// changed under what the log already had of it.
#include "console/text_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

// Prints text on a screen and checks exactly which bytes takeLogText adds for each kind of flush.
// The TextLog carries what is already written from one call to the next, so within a test each
// expected string depends on the calls before it. The log tests set the form themselves, which
// keeps their results the same on every host.
Screen blank() {
  Screen screen;
  clearCells(screen);
  return screen;
}

TEST(TextLogTest, RowLogText) {
  struct Case {
    const char* name;
    LogForm form;
    std::string text;
    std::string line;
  };
  // The last case splits its literal because a 'b' right after \x7f would be read as one more hex
  // digit.
  const Case cases[] = {
      {"blank row", LogForm::kUtf8Lf, "", ""},
      {"trailing blanks trimmed", LogForm::kUtf8Lf, "Please Choose:   ", "Please Choose:"},
      {"inner blanks kept", LogForm::kUtf8Lf, " a  b", " a  b"},
      {"glyphs in UTF-8", LogForm::kUtf8Lf, "\xc4\xc4\x1b", "\u2500\u2500\u2190"},
      {"a full row", LogForm::kUtf8Lf, std::string(80, 'x'), std::string(80, 'x')},
      {"code page 437 bytes kept", LogForm::kCp437CrLf, "\xc4\xc4 \x82t\xe9  ",
       "\xc4\xc4 \x82t\xe9"},
      {"no control byte reaches the console", LogForm::kCp437CrLf,
       "a\x1b\x07\x7f"
       "b",
       "a???b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = blank();
    putText(screen, c.text);
    EXPECT_EQ(rowLogText(screen.rows[0], c.form), c.line);
  }
}

// Prints `text` on `screen` as the console does for a log.
void print(TextLog& log, Screen& screen, const std::string& text) {
  putText(screen, text, &log.scrolledOff);
  // Without this a kToCursor flush would add nothing for the new text.
  log.dirty = true;
}

TEST(TextLogTest, TheCursorsRowGoesOutAsItGrows) {
  TextLog log;
  log.form = LogForm::kUtf8Lf;
  Screen screen = blank();
  print(log, screen, "Choice: ");
  // The trailing space is trimmed, so the log holds "Choice:" as its partial row, with no line end
  // yet.
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kToCursor), "Choice:");
  print(log, screen, "5\r\n");
  // The row now reads "Choice: 5" and begins with the partial text, so only the rest goes out,
  // including the space held back before. The cursor has left the row, so it gets its line end.
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kToCursor), " 5\n");
  print(log, screen, "Sure? ");
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kToCursor), "Sure?");
  print(log, screen, "\rNo!");
  // The carriage return erases nothing: "No!" over "Sure?" leaves "No!e?", which no longer begins
  // with the partial text.
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kWhole), "\nNo!e?\n")
      << "a row written over what the log has of it goes on a line of its own";
}

TEST(TextLogTest, RowsThatScrollOffAndTheNextScreen) {
  TextLog log;
  log.form = LogForm::kUtf8Lf;
  Screen screen = blank();
  print(log, screen, "first\r\n");
  // Taken before clearCells, while the rows still exist; it also makes a separator due for the
  // next screen.
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kWhole), "first\n");
  clearCells(screen);
  print(log, screen, "top\r\n");
  // The cursor starts on row index 1, so 23 of these 24 line ends reach the bottom row and the
  // last one scrolls "top" off.
  for (int i = 1; i < kScreenHeight; ++i) print(log, screen, "\r\n");
  print(log, screen, "bottom");
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kScrolled), "\f\ntop\n")
      << "a form feed line before the new screen; the row that left it goes out at once";
  EXPECT_TRUE(log.scrolledOff.empty());
  // The scrolled row was not part of the remaining screen, so all 25 rows are still owed: 24 empty
  // ones, then "bottom".
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kWhole),
            std::string(kScreenHeight - 1, '\n') + "bottom\n");
}

TEST(TextLogTest, CodePage437FormEndsEveryLineInCrLf) {
  TextLog log;
  log.form = LogForm::kCp437CrLf;
  Screen screen = blank();
  print(log, screen, "Please Choose:\r\n\xc4\xc4\r\n");
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kWhole), "Please Choose:\r\n\xc4\xc4\r\n");
  clearCells(screen);
  print(log, screen, "Sure?");
  // The form feed line takes the form's own line end too, while "Sure?" stays open because the
  // cursor is on it.
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kToCursor), "\f\r\nSure?");
  print(log, screen, "\rNo!");
  EXPECT_EQ(takeLogText(log, screen, LogFlush::kWhole), "\r\nNo!e?\r\n");
}

}  // namespace
}  // namespace pw
