// The notes on tall display files and on keys that clash, against figures worked out by
// hand from the writer's line counts and from small menus.
#include "display/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_writer.h"

namespace pw {
namespace {

std::vector<DisplayRow> distinctRows(std::size_t count) {
  std::vector<DisplayRow> rows;
  for (std::size_t i = 0; i < count; ++i) {
    DisplayRow row = " Command " + std::to_string(i);
    row.resize(2 * kCellWidth, ' ');
    rows.push_back(row);
  }
  return rows;
}

// A command-area file of N rows has 8 + N lines (N >= 10), each with its CR LF, so the
// cursor ends on row 9 + N; a Doors file has one line more.
TEST(TallFileNoteTest, FiguresOfFilesTallerThanTheScreen) {
  struct Case {
    MenuArea area;
    std::size_t rows;
    int screenRows;
    const char* want;  // "" for no note
  };
  const Case cases[] = {
      {MenuArea::Main, 22, 24,
       "MAIN255.CLR is 31 rows high: a caller's 80 x 24 screen shows its last 24; the top 7 "
       "scroll away."},
      {MenuArea::Main, 22, 25,
       "MAIN255.CLR is 31 rows high: a caller's 80 x 25 screen shows its last 25; the top 6 "
       "scroll away."},
      {MenuArea::Main, 15, 24, ""},
      {MenuArea::Main, 16, 24,
       "MAIN255.CLR is 25 rows high: a caller's 80 x 24 screen shows its last 24; the top row "
       "scrolls away."},
      {MenuArea::Doors, 15, 24,
       "MAIN255.CLR is 25 rows high: a caller's 80 x 24 screen shows its last 24; the top row "
       "scrolls away."},
      {MenuArea::Main, 3, 24, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows at " + std::to_string(c.screenRows));
    for (bool colour : {true, false}) {
      const std::string bytes = renderDisplayFile(areaSpec(c.area), "Harbour Lights BBS Main Menu",
                                                  distinctRows(c.rows), colour);
      const std::optional<TallFileNote> note = tallFileNote("MAIN255.CLR", bytes, c.screenRows);
      EXPECT_EQ(note ? noteText(*note) : "", c.want);
    }
  }
}

// A hand-made file is as tall as what stays after its last clear; moving the cursor home
// and drawing over the screen makes it no taller.
TEST(TallFileNoteTest, RowsFilledSinceTheLastClear) {
  std::string lines30;
  for (int n = 0; n < 30; ++n) lines30 += "line\r\n";
  const std::string lines20 = lines30.substr(0, 20 * 6);
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t height;  // 0: no note
  };
  const Case cases[] = {
      {"30 lines and the cursor's row", lines30, 31},
      {"a clear midway", lines30 + "\x1b[2J" + lines20, 0},
      {"a form feed midway", lines30 + "\x0c" + lines30, 31},
      {"drawn twice over the same rows", lines20 + "\x1b[H" + lines20, 0},
      {"home after scrolling: the rows gone stay gone", lines30 + "\x1b[1;1Htop", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TallFileNote> note = tallFileNote("OWN.CLR", c.bytes);
    EXPECT_EQ(note ? note->height : 0, c.height);
  }
}

MenuEntry command(std::string text, std::string level) {
  return MenuEntry{std::move(text), std::move(level), ""};
}

TEST(UnhandledSequencesNoteTest, NamesEachSequenceOnceAndNothingForWhatIsUnderstood) {
  EXPECT_EQ(unhandledSequencesNote("OWN.CLR", "\x0c\x02\x03\x1b[2J\x1b[5;5H\x1b[1;5;33mHi\x1b[s"),
            std::nullopt);
  EXPECT_EQ(unhandledSequencesNote("OWN.CLR", "\x1b[?25lA\x1b[?25l"),
            "OWN.CLR holds an escape sequence the preview draws as nothing: ESC[?25l.");
  EXPECT_EQ(unhandledSequencesNote("OWN.CLR", "\x1b[4mA\x1b[?25l\x1b[4m\x1a\x1b[9q"),
            "OWN.CLR holds escape sequences the preview draws as nothing: ESC[4m, ESC[?25l.");
}

TEST(KeyClashTest, OncePerLevelAndKeyAmongTheCommandsItSees) {
  const std::vector<MenuEntry> entries = {
      command("(M)essage Areas", "10"),
      command("(F)ile Libraries", "10"),
      command("(m)ain Menu Again", "20"),
      command("Text without a key", "10"),
      command("(F)eedback to the Sysop", "30"),
      command("Past the cut of 29 columns (Q)", "10"),  // "(Q" is all the cell shows
      command("(Q)uit", "10"),
      command("Option (1)", "30"),
      command("(1) Quick Scan", "30"),
      command("(M)ore", "30"),
      command("(B)ig (M)enu", "10"),  // its key is its first: B
  };
  std::vector<std::string> got;
  for (const KeyClash& clash :
       findKeyClashes(entries, {"10", "20", "30"}, areaSpec(MenuArea::Main))) {
    got.push_back(noteText(clash));
  }
  const std::vector<std::string> want = {
      "Level 20 sees two Main commands with the key M: \"(M)essage Areas\" and \"(m)ain Menu "
      "Again\".",
      "Level 30 sees three Main commands with the key M: \"(M)essage Areas\", \"(m)ain Menu "
      "Again\" and \"(M)ore\".",
      "Level 30 sees two Main commands with the key F: \"(F)ile Libraries\" and \"(F)eedback to "
      "the Sysop\".",
      "Level 30 sees two Main commands with the key 1: \"Option (1)\" and \"(1) Quick Scan\".",
  };
  EXPECT_EQ(got, want);
}

TEST(KeyClashTest, CommandsTheFileLeavesOutDoNotClash) {
  // The second row repeats the first, so the writer ends the menu before it.
  const std::vector<MenuEntry> entries = {command("(X) One", "10"), command("(Y) Two", "10"),
                                          command("(X) One", "10"), command("(Y) Two", "10")};
  EXPECT_TRUE(findKeyClashes(entries, {"10"}, areaSpec(MenuArea::Main)).empty());
}

}  // namespace
}  // namespace pw
