// pwview's command line: each form it takes, with its defaults, and the lines it refuses.
#include "viewer/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/caller_terminal.h"

namespace pw {
namespace {

// Joins the arguments, each followed by a space, for the trace both tests attach to a case, so
// that a failed check inside the loop tells which command line it belongs to.
std::string shown(const std::vector<std::string_view>& args) {
  std::string out;
  for (std::string_view arg : args) out += std::string(arg) + " ";
  return out;
}

// Whole results are compared field by field, as ViewerOptions has no equality operator: a field
// added there is checked only once it has its own EXPECT_EQ in the loop below.
TEST(ViewerCommandLine, EveryFormItTakes) {
  struct Case {
    // The views point at string literals, which outlive the table; an argument built at run time
    // would need storage that lasts as long.
    std::vector<std::string_view> args;
    ViewerOptions want;
  };
  // Fields a helper leaves alone keep the struct's defaults, so a file case also demands that
  // caller stays false, rows 0 and area null.
  auto file = [](std::string target, bool ansi) {
    ViewerOptions o;
    o.target = std::move(target);
    o.ansi = ansi;
    return o;
  };
  auto page = [](std::string target, std::string output) {
    ViewerOptions o;
    o.html = true;
    o.target = std::move(target);
    o.output = std::move(output);
    return o;
  };
  // Each value is passed in, so the defaults stand in the cases themselves: "--caller 20" alone
  // must give the Main area, kCallerRows and the target ".".
  auto caller = [](std::string level, MenuArea area, int rows, bool plain, bool ansi,
                   std::string target) {
    ViewerOptions o;
    o.caller = true;
    o.level = std::move(level);
    o.area = &areaSpec(area);
    o.rows = rows;
    o.plain = plain;
    o.ansi = ansi;
    o.target = std::move(target);
    return o;
  };
  // With every other field at its default, the version case "--version x y" also demands an empty
  // target: the words after it leave no trace.
  ViewerOptions help;
  help.help = true;
  ViewerOptions version;
  version.version = true;
  const std::vector<Case> cases = {
      {{"MAIN10.CLR"}, file("MAIN10.CLR", false)},
      {{"--ansi", "MAIN10.CLR"}, file("MAIN10.CLR", true)},
      {{"ART.ANS", "--ice"},
       [&] {
         ViewerOptions o = file("ART.ANS", false);
         o.ice = true;
         return o;
       }()},
      {{"-"}, file("-", false)},  // a lone dash is a name, not an option
      {{"--html"}, page(".", "")},
      {{"--html", "/srv/bbs", "-o", "x.html"}, page("/srv/bbs", "x.html")},
      {{"-o", "x.html", "--html"}, page(".", "x.html")},
      {{"--caller", "20"}, caller("20", MenuArea::Main, kCallerRows, false, false, ".")},
      {{"--caller", "255", "--area", "SYSOP", "--rows", "25", "--plain", "--ansi", "/srv"},
       caller("255", MenuArea::Sysop, kCallerRowsTall, true, true, "/srv")},
      {{"/srv", "--area", "doors", "--caller", "10", "--rows", "24"},
       caller("10", MenuArea::Doors, kCallerRows, false, false, "/srv")},
      {{"--ice", "--caller", "10"},
       [&] {
         ViewerOptions o = caller("10", MenuArea::Main, kCallerRows, false, false, ".");
         o.ice = true;
         return o;
       }()},
      {{"--help"}, help},
      {{"-h", "--frobnicate"}, help},  // the usage, before anything else is looked at
      {{"--version", "x", "y"}, version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const ViewerOptions got = parseViewerOptions(c.args);
    EXPECT_EQ(got.problem, "");
    EXPECT_EQ(got.help, c.want.help);
    EXPECT_EQ(got.version, c.want.version);
    EXPECT_EQ(got.html, c.want.html);
    EXPECT_EQ(got.ansi, c.want.ansi);
    EXPECT_EQ(got.caller, c.want.caller);
    EXPECT_EQ(got.level, c.want.level);
    // Compares addresses, not contents: the parser must hand back the very entry areaSpec refers
    // to, here also for "doors" in lower case. showCaller subtracts the start of kAreaTable from
    // this pointer to get the area's index, so a copy would break it.
    EXPECT_EQ(got.area, c.want.area);
    EXPECT_EQ(got.rows, c.want.rows);
    EXPECT_EQ(got.plain, c.want.plain);
    EXPECT_EQ(got.ice, c.want.ice);
    EXPECT_EQ(got.target, c.want.target);
    EXPECT_EQ(got.output, c.want.output);
  }
}

// Only the problem text is compared, and exactly, so rewording a message means changing its case
// here. Order counts: "--frobnicate --help" reports the unknown option, while "-h --frobnicate" in
// the test above gives the help.
TEST(ViewerCommandLine, LinesItCannotFollowSayWhy) {
  struct Case {
    std::vector<std::string_view> args;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{}, "no display file is named"},
      {{"--ansi"}, "no display file is named"},
      {{"--frobnicate", "--help"}, "unknown option --frobnicate"},
      {{"a.clr", "b.clr"}, "unexpected argument b.clr"},
      {{"--caller"}, "--caller needs a value"},
      {{"--caller", "10", "--area"}, "--area needs a value"},
      {{"--caller", "10", "--caller", "20"}, "--caller is given twice"},
      {{"--caller", "10", "--area", "games"}, "\"games\" is not an area"},
      {{"--caller", "10", "--rows", "23"}, "--rows takes 24 or 25"},
      {{"--caller", "10", "--html"}, "--caller and --html go alone"},
      {{"--caller", "10", "-o", "x"}, "-o goes with --html"},
      {{"--plain", "a.clr"}, "--area, --rows and --plain go with --caller"},
      {{"--rows", "25", "--html"}, "--area, --rows and --plain go with --caller"},
      {{"--html", "--ansi"}, "--ansi and --html go alone"},
      {{"--html", "--ice"}, "--ice goes with FILE or --caller"},
      {{"a.clr", "-o", "x"}, "-o goes with --html"},
      {{"--html", "-o"}, "-o needs a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    EXPECT_EQ(parseViewerOptions(c.args).problem, c.problem);
  }
}

}  // namespace
}  // namespace pw
