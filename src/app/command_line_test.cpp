// The command line's forms: each option alone and joined, area lists, and the lines
// that must be refused rather than guessed at.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using A = MenuArea;

// Checks parseCommandLine against two tables, lines it must take and lines it must refuse, then
// reads the usage text for its words and widths. An accepted line is compared in all four fields
// of the result, with whatever a case leaves out expected to be empty. The arguments are views of
// string literals, which outlive the tables, so nothing needs to be copied.
struct Case {
  std::vector<std::string_view> args;
  CommandMode mode;
  std::vector<MenuArea> areas = {};
  std::string configPath = "";
};

// Kept in the area table's order, because the lists are compared element by element and the parser
// returns them in that order.
const std::vector<MenuArea> kAll = {A::Doors, A::Main, A::Message, A::Files, A::Sysop};

TEST(CommandLine, EveryFormItTakes) {
  const std::vector<Case> cases = {
      {{}, CommandMode::kMenu},
      {{"--help"}, CommandMode::kHelp},
      {{"-h"}, CommandMode::kHelp},
      {{"--config", "x.cfg", "--help"}, CommandMode::kHelp, {}, "x.cfg"},
      {{"--version"}, CommandMode::kVersion},
      {{"--config", "/etc/bbs/PNLWRT.CFG"}, CommandMode::kMenu, {}, "/etc/bbs/PNLWRT.CFG"},
      {{"--config=C:\\SF\\PNLWRT.CFG"}, CommandMode::kMenu, {}, "C:\\SF\\PNLWRT.CFG"},
      {{"--make", "sysop"}, CommandMode::kMake, {A::Sysop}},
      // The table's order, whatever the list's; a repeated area once.
      {{"--make=SYSOP,doors,Main,doors"}, CommandMode::kMake, {A::Doors, A::Main, A::Sysop}},
      {{"--make", "all"}, CommandMode::kMake, kAll},
      {{"--make", "files,all"}, CommandMode::kMake, kAll},
      {{"--make", "message", "--config", "a"}, CommandMode::kMake, {A::Message}, "a"},
      {{"--check"}, CommandMode::kCheck, kAll},
      {{"--check", "doors,files"}, CommandMode::kCheck, {A::Doors, A::Files}},
      {{"--check=main"}, CommandMode::kCheck, {A::Main}},
      // Blanks after (and before) the commas, as a list is typed in a sentence.
      {{"--make", "main, files"}, CommandMode::kMake, {A::Main, A::Files}},
      {{"--check", " doors ,\tsysop "}, CommandMode::kCheck, {A::Doors, A::Sysop}},
      // An option after --check is not its area list.
      {{"--check", "--config", "b"}, CommandMode::kCheck, kAll, "b"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The arguments are joined into one text for the trace, so that a failure names the command
    // line it came from.
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.areas, c.areas);
    EXPECT_EQ(line.configPath, c.configPath);
    // An accepted line must leave no problem behind, even though the mode alone would tell the
    // caller not to show one.
    EXPECT_EQ(line.problem, "");
  }
}

// Several of these sit right beside a form that is taken: "--make=doors," against "--make=doors",
// and an empty area list against --check with none. Accepting one of them would run areas the
// sysop did not ask for.
TEST(CommandLine, LinesItCannotFollowAreRefused) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--frobnicate"},
      {"-x"},
      {"PNLWRT.CFG"},  // a bare argument: not silently taken for anything
      {"--config"},
      {"--config="},
      {"--config", "a", "--config", "b"},
      {"--make"},
      {"--make", "sysops"},
      {"--make", "main,,files"},
      {"--make", ""},
      {"--make=doors,"},
      {"--check", "main", "--make", "files"},
      {"--make", "main", "--make", "files"},
      {"--check", "nonsense"},
      {"--help=yes"},
      {"--version=2"},
  };
  for (const std::vector<std::string_view>& args : cases) {
    std::string shown;
    for (std::string_view arg : args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(args);
    EXPECT_EQ(line.mode, CommandMode::kUsageError);
    // Only the presence of a message is checked, so its wording can change without touching this
    // test.
    EXPECT_NE(line.problem, "");
  }
}

TEST(CommandLine, TheUsageNamesEveryOptionAndArea) {
  const std::string usage = usageText("panelwright");
  // With 0 as the last place to look, rfind can match only at the very start of the text, so this
  // asks that the usage begins with these words.
  EXPECT_EQ(usage.rfind("usage: panelwright [--config FILE]", 0), 0u);
  for (std::string_view word : {"--config FILE", "--make AREAS", "--check [AREAS]", "--help", "-h",
                                "--version", "doors", "main", "message", "files", "sysop", "all"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  // Walks the text from one line end to the next; `end - start` leaves out the line end itself.
  // Text after the last line end would not be measured, so the usage has to finish with one.
  for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // 79 characters leave the last column of an 80-column screen free. The program's name counts
    // in the first two lines, so a longer one would widen them.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
}

}  // namespace
}  // namespace pw
