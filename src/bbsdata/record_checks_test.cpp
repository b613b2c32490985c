// Tests of the record checks: menu files and level lists written as a sysop might,
// each with the lines the program must tell about it.
#include "bbsdata/record_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/field_reader.h"
#include "bbsdata/level_list.h"
#include "bbsdata/menu_readers.h"

namespace pw {
namespace {

// The tests compare finished lines, which checks kind, line number, value, wording and order of
// the warnings in one go.
std::vector<std::string> textsOf(const std::vector<RecordWarning>& warnings) {
  std::vector<std::string> texts;
  for (const RecordWarning& warning : warnings) texts.push_back(recordWarningText(warning));
  return texts;
}

// Takes the bytes of a menu file through the real reader and parser, so the places that the checks
// rely on are the parser's own and not made up by the test.
std::vector<std::string> commandWarnings(const std::string& bytes) {
  FieldReader reader = makeFieldReader(bytes);
  return textsOf(menuRecordWarnings("SFMAIN.MNU", parseCommandMenu(reader)));
}

// Two records of five fields with a whole level, one to a line, which give no warning and only
// move the line numbers on. The comma that ends kLast stands for its empty fifth field; without it
// the record would take the first field of the next line.
const std::string kGood = "M,(M)essage Areas,GOTO,10,SFMSG\r\n";
const std::string kLast = "G,(G)oodbye,BYE,10,\r\n";

TEST(RecordChecks, CommandMenus) {
  // `told` is the full list in order, so an empty one means that the menu must give no warning at
  // all.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"five fields a line", kGood + kLast, {}},
      {"typo in a level",
       kGood + "S,(S)ysop Functions,GOTO,2S5,SFSYSOP\r\n" + kLast,
       {"SFMAIN.MNU line 2: the level of \"(S)ysop Functions\" is \"2S5\", read as 2: every "
        "caller of level 2 and above sees it."}},
      {"empty level",
       kGood + kGood + "B,(B)ulletins,BULL,,\r\n",
       {"SFMAIN.MNU line 3: the level of \"(B)ulletins\" is \"\", read as 0: every caller sees "
        "it."}},
      {"level not a number",
       "D,(D)oors,GOTO,(D)elta,SFDOOR\r\n" + kLast,
       {"SFMAIN.MNU line 1: the level of \"(D)oors\" is \"(D)elta\", read as 0: every caller "
        "sees it."}},
      {"levels the number rules read whole",
       "A,a,x,10.0,y\r\nB,b,x,1E1,y\r\nC,c,x,-1,y\r\nD,d,x,10 ,y\r\nE,e,x, +7,y\r\nF,f,x,\"20\",y"
       "\r\n",
       {}},
      {"a fraction cut short",
       "A,(A)ll,x,2.5.1,y\r\n",
       {"SFMAIN.MNU line 1: the level of \"(A)ll\" is \"2.5.1\", read as 2.5: every caller of "
        "level 2.5 and above sees it."}},
      {"missing fifth field",
       kGood + "A,(A)dd a File Without Credit,ADD,100\r\n" +
           "M,Return to the (M)ain Menu,GOTO,10,SFMAIN\r\n" + kLast,
       {"SFMAIN.MNU line 3: a record begins inside the line (a line holds too many or too few "
        "fields), so from here on the records are read out of place; the first shows "
        "\"GOTO\"."}},
      {"an extra field",
       "A,(A)dd,ADD,100,x,extra\r\n" + kGood + kLast,
       {"SFMAIN.MNU line 1: a record begins inside the line (a line holds too many or too few "
        "fields), so from here on the records are read out of place; the first shows \"M\"."}},
      {"blank line between records",
       kGood + "\r\n" + "S,(S)ysop,GOTO,255,SFSYSOP\r\n" + kLast,
       {"SFMAIN.MNU line 2: a blank line stands between records, so from here on the records "
        "are read out of place; the first shows \"S\"."}},
      {"control bytes in a text",
       kGood + "F,\x1B[5m(F)lash\a,GO,10,\r\n",
       {"SFMAIN.MNU line 2: the text \"^[[5m(F)lash^G\" holds control bytes, which go to the "
        "caller's terminal as they are: they act there and move the frame's right edge."}},
      {"a record spread over two whole lines",
       "M,(M)essage Areas\r\nGOTO,10,SFMSG\r\n" + kLast,
       {}},
      {"a quoted text over two lines, then a level typo",
       "M,\"(M)essage\r\nAreas\",GOTO,10,SFMSG\r\nB,(B)ulletins,BULL,1O,\r\n",
       {"SFMAIN.MNU line 1: the text \"(M)essage^M^JAreas\" holds control bytes, which go to "
        "the caller's terminal as they are: they act there and move the frame's right edge.",
        "SFMAIN.MNU line 3: the level of \"(B)ulletins\" is \"1O\", read as 1: every caller of "
        "level 1 and above sees it."}},
      {"a blank last line", kGood + kLast + "\r\n", {}},
      {"a blank last line and an end-of-file mark", kGood + kLast + "\r\n\x1A", {}},
      {"lone LF line ends count as lines",
       "M,(M)essage Areas,GOTO,10,SFMSG\nB,(B)ulletins,BULL,abc,\n",
       {"SFMAIN.MNU line 2: the level of \"(B)ulletins\" is \"abc\", read as 0: every caller "
        "sees it."}},
      {"only the first shift is told, and shifted records get no level warning",
       "A,a,x,1,y,z\r\nB,b,x,1,y\r\nC,c,x,1,y,z\r\n",
       {"SFMAIN.MNU line 1: a record begins inside the line (a line holds too many or too few "
        "fields), so from here on the records are read out of place; the first shows \"B\"."}},
      {"records in line again after a shift are checked again",
       "A,a,x,1,y,z,q,r,s,t\r\nB,b,x,1O,y\r\n",
       {"SFMAIN.MNU line 1: a record begins inside the line (a line holds too many or too few "
        "fields), so from here on the records are read out of place; the first shows \"q\".",
        "SFMAIN.MNU line 2: the level of \"b\" is \"1O\", read as 1: every caller of level 1 "
        "and above sees it."}},
  };
  for (const Case& c : cases) {
    // Names the failing menu, as all of them share the one expectation below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(commandWarnings(c.bytes), c.told);
  }
}

TEST(RecordChecks, DoorMenus) {
  FieldReader reader = makeFieldReader(
      "Trade Wars,LEVEL=10\r\nLander,LEVEL=2O\r\n\r\nTrivia,LEVEL=20\r\nFishing,LEVEL=50\r\n\r\n");
  EXPECT_EQ(textsOf(menuRecordWarnings("SFDOOR.MNU", parseDoorMenu(reader))),
            (std::vector<std::string>{
                "SFDOOR.MNU line 2: the level of \"Lander\" is \"2O\", read as 2: every caller "
                "of level 2 and above sees it.",
                "SFDOOR.MNU line 3: a blank line stands between records, so from here on the "
                "records are read out of place; the first shows no text."}));
}

TEST(RecordChecks, LevelList) {
  // Only two of the eight are told. " 20 " and "1E1" are whole numbers to the level rules, the
  // blank is left out but still counts as a line, and the second "abc" repeats one already told.
  const std::vector<std::string> levels = {"10", " 20 ", "", "2S5", "abc", "10", "abc", "1E1"};
  EXPECT_EQ(textsOf(levelListWarnings("DAILYLMT.DAT", levels)),
            (std::vector<std::string>{
                "DAILYLMT.DAT line 4: the level \"2S5\" is read as 2: its menus show the "
                "commands of level 2 and below.",
                "DAILYLMT.DAT line 5: the level \"abc\" is read as 0: its menus show only the "
                "commands of level 0 and below."}));
}

TEST(RecordChecks, ReadLevel) {
  struct Case {
    const char* text;
    bool hasDigit;
    bool whole;
    double value;
  };
  // Blanks around a number are allowed, but one inside ends it: "1 2" is 1 and not whole, and "-
  // 5" has no digit next to its sign, so it holds no number. A "d" works as an exponent letter
  // like "E", which makes "1d2" 100. An exponent letter without digits still counts as whole, so
  // "1E" is 1 and gives no warning.
  for (const Case& c : std::vector<Case>{{"10", true, true, 10},
                                         {"\t10 \t", true, true, 10},
                                         {"1d2", true, true, 100},
                                         {"1E", true, true, 1},
                                         {"12abc", true, false, 12},
                                         {"1 2", true, false, 1},
                                         {"- 5", false, false, 0},
                                         {".", false, false, 0},
                                         {"", false, false, 0},
                                         {"   ", false, false, 0}}) {
    SCOPED_TRACE(c.text);
    const LevelReading reading = readLevel(c.text);
    EXPECT_EQ(reading.hasDigit, c.hasDigit);
    EXPECT_EQ(reading.whole, c.whole);
    // Exact comparison is fine for these values, as small whole numbers have no rounding in a
    // double.
    EXPECT_EQ(reading.value, c.value);
    // levelValue must agree with readLevel, or a warning would tell the sysop another level than
    // the one levelValue gives.
    EXPECT_EQ(reading.value, levelValue(c.text));
  }
}

TEST(RecordChecks, VisibleText) {
  // The length 9 is passed because the text holds a null byte; without it the string would end
  // there and lose the "^@b".
  EXPECT_EQ(visibleText(std::string("a\x1B[1m\x07\x7F\0b", 9), 40), "a^[[1m^G^?^@b");
  // The cut text is 17 characters and three dots, 20 in all, so the dots count towards the width.
  EXPECT_EQ(visibleText("(M)essage Areas and a very long name", 20), "(M)essage Areas a...");
  // Bytes above 0x7F are letters and line pieces in code page 437, not controls, and must come
  // through unchanged.
  EXPECT_EQ(visibleText("\x84\xB3 kept", 20), "\x84\xB3 kept");
}

}  // namespace
}  // namespace pw
