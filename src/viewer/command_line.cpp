// pwview's command line: what was asked for and the usage, from the arguments alone.
#include "viewer/command_line.h"

#include "platform/command_forms.h"
#include "viewer/caller_view.h"

namespace pw {
namespace {

// The usage's synopsis, under the viewer's name on this host.
std::string usageSynopsis() {
  const std::string name(kViewerName);
  // The second line of --caller is indented to stand under LEVEL: 7 blanks, the name and the 10
  // characters of " --caller " make the name's length plus 17.
  return "usage: " + name + " [--ansi] [--ice] FILE\n       " + name +
         " --html [DIR] [-o FILE]\n       " + name +
         " --caller LEVEL [--area AREA] [--rows 24|25] [--plain] [--ansi]\n" +
         std::string(name.size() + 17, ' ') + "[--ice] [DIR]\n       " + name +
         " --help | --version\n\n";
}

// The option list is in two pieces because the help line, which depends on the host, goes between
// them.
constexpr std::string_view kUsageHead =
    "  FILE             show a display file as a caller's terminal would; to a pipe or\n"
    "                   a file, write it as text\n"
    "  --ansi           with FILE: keep the colours in the text written\n"
    "  --html [DIR]     write the page of the BBS's menus whose PNLWRT.CFG is in DIR\n"
    "                   (the current directory when none is named), else beside\n"
    "                   pwview\n"
    "  -o FILE          with --html: write the page to FILE\n"
    "  --caller LEVEL   show the 80-column screen a caller at LEVEL is left with\n"
    "                   after the BBS types that level's menu of the area\n"
    "  --area AREA      with --caller: doors, main (the default), message, files or\n"
    "                   sysop\n"
    "  --rows 24|25     with --caller: the caller's terminal rows (24 unless told)\n"
    "  --plain          with --caller: the .BBS file, not the .CLR\n"
    "  --ice            with FILE or --caller: iCE colours, blink shown as a bright\n"
    "                   background\n";
constexpr std::string_view kUsageTail =
    "  --version        the name and version\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written; 2 the file was shown\n"
    "with parts left out, or the page has something flagged; 64 a command line that\n"
    "cannot be followed.\n";

}  // namespace

// The usage, with the host's forms of the help options.
std::string viewerUsage() {
  return usageSynopsis() + std::string(kUsageHead) + std::string(kHelpUsageLine) +
         std::string(kUsageTail);
}

// Reads the arguments from left to right and stops at the first one it cannot follow, with the
// reason in `problem`. Rules about options that exclude or need each other wait until all are
// read, so the order in which they are given does not matter.
ViewerOptions parseViewerOptions(const std::vector<std::string_view>& args) {
  ViewerOptions options;
  // Kept apart from `options.target`, because an empty argument is also taken as a target and must
  // still count as given.
  bool haveTarget = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool isHelp = isHelpOption(arg);
    if (isHelp) {
      // Returns at once, so later arguments are not looked at and no rule on combinations applies.
      // A mistake further left is still reported first.
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--html") {
      options.html = true;
    } else if (arg == "--ansi") {
      options.ansi = true;
    } else if (arg == "--ice") {
      options.ice = true;
    } else if (arg == "--caller" || arg == "--area" || arg == "--rows") {
      if (i + 1 == args.size()) {
        options.problem = std::string(arg) + " needs a value";
        return options;
      }
      // The next argument is the value whatever it looks like: "--caller --plain" asks for the
      // level "--plain". The increment keeps the loop from reading it again as an option.
      const std::string_view value = args[++i];
      if (arg == "--caller") {
        // A second --caller is refused, while a repeated --area or --rows simply replaces the
        // first.
        if (options.caller) {
          options.problem = "--caller is given twice";
          return options;
        }
        options.caller = true;
        // Kept as text and not checked here, since the arguments alone cannot tell which levels
        // the BBS has.
        options.level = std::string(value);
      } else if (arg == "--area") {
        options.area = findAreaByName(value);
        if (options.area == nullptr) {
          options.problem = "\"" + std::string(value) + "\" is not an area";
          return options;
        }
      } else {
        // 0 stands for a value that is neither, and is also what `rows` holds when --rows was not
        // given. The text must match exactly, so "024" is refused.
        options.rows = value == "24" ? kCallerRows : value == "25" ? kCallerRowsTall : 0;
        if (options.rows == 0) {
          options.problem = "--rows takes 24 or 25";
          return options;
        }
      }
    } else if (arg == "--plain") {
      options.plain = true;
    } else if (arg == "-o") {
      if (i + 1 == args.size()) {
        options.problem = "-o needs a file";
        return options;
      }
      // A repeated -o replaces the file named before.
      options.output = std::string(args[++i]);
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      options.problem = "unknown option " + std::string(arg);
      return options;
    } else if (haveTarget) {
      options.problem = "unexpected argument " + std::string(arg);
      return options;
    } else {
      options.target = std::string(arg);
      haveTarget = true;
      // Lets the reader of the options tell a "." that was typed from the one filled in below.
      options.targetNamed = true;
    }
  }
  // Must be worked out before the defaults are filled in: after them an area and a height would be
  // set even when nobody asked for them.
  const bool callerOnly = options.area != nullptr || options.rows != 0 || options.plain;
  if (options.caller) {
    if (options.html) {
      options.problem = "--caller and --html go alone";
    } else if (!options.output.empty()) {
      options.problem = "-o goes with --html";
    }
    // assign(1, '.'): g++ 12's release build takes `= "."` here for an overlapping copy.
    if (!haveTarget) options.target.assign(1, '.');
    // Filled in even when a problem was found above, so with --caller the area is set and the
    // height is not 0 on this return.
    if (options.area == nullptr) options.area = &areaSpec(MenuArea::Main);
    if (options.rows == 0) options.rows = kCallerRows;
    return options;
  }
  // From here on --caller was not given. The first rule broken is the one reported, so "--plain
  // --html --ansi" is told about --plain.
  if (callerOnly) {
    options.problem = "--area, --rows and --plain go with --caller";
  } else if (options.html && options.ansi) {
    options.problem = "--ansi and --html go alone";
  } else if (options.html && options.ice) {
    options.problem = "--ice goes with FILE or --caller";
  } else if (!options.html && !options.output.empty()) {
    options.problem = "-o goes with --html";
  } else if (!options.html && !haveTarget) {
    options.problem = "no display file is named";
  }
  // --html may go without a directory and then means the current one; `targetNamed` stays false.
  if (options.html && !haveTarget) options.target = ".";
  return options;
}

}  // namespace pw
