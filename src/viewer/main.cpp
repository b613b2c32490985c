// pwview: shows one display file as a caller's terminal would, the screen a caller at a
// level is left with, or writes the page of a BBS's menus with the access matrix; every
// way out goes through main's one return.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_forms.h"
#include "platform/file_system.h"
#include "platform/program_entry.h"
#include "platform/terminal_device.h"
#include "viewer/caller_view.h"
#include "viewer/menu_html.h"
#include "viewer/menu_page.h"
#include "viewer/screen_file.h"
#include "viewer/view_text.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitProblems = 2;
constexpr int kExitUsage = 64;

// The usage's synopsis, under the viewer's name on this host.
std::string usageSynopsis() {
  const std::string name(pw::kViewerName);
  return "usage: " + name + " [--ansi] FILE\n       " + name + " --html [DIR] [-o FILE]\n       " +
         name + " --caller LEVEL [--area AREA] [--rows 24|25] [--plain] [--ansi]\n" +
         std::string(name.size() + 17, ' ') + "[DIR]\n       " + name + " --help | --version\n\n";
}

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
    "  --plain          with --caller: the .BBS file, not the .CLR\n";
constexpr std::string_view kUsageTail =
    "  --version        the name and version\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written; 2 the file was shown\n"
    "with parts left out, or the page has something flagged; 64 a command line that\n"
    "cannot be followed.\n";

// The usage, with the host's forms of the help options.
std::string usage() {
  return usageSynopsis() + std::string(kUsageHead) + std::string(pw::kHelpUsageLine) +
         std::string(kUsageTail);
}

struct Options {
  bool help = false;
  bool version = false;
  bool html = false;
  bool ansi = false;
  bool caller = false;
  std::string level;                   // --caller
  const pw::AreaSpec* area = nullptr;  // --area
  int rows = 0;                        // --rows
  bool plain = false;
  std::string target;   // the display file, or the BBS's working directory
  std::string output;   // -o
  std::string problem;  // not empty: the command line cannot be followed, and why
};

Options parseOptions(const std::vector<std::string_view>& args) {
  Options options;
  bool haveTarget = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool isHelp = pw::isHelpOption(arg);
    if (isHelp) {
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
    } else if (arg == "--caller" || arg == "--area" || arg == "--rows") {
      if (i + 1 == args.size()) {
        options.problem = std::string(arg) + " needs a value";
        return options;
      }
      const std::string_view value = args[++i];
      if (arg == "--caller") {
        if (options.caller) {
          options.problem = "--caller is given twice";
          return options;
        }
        options.caller = true;
        options.level = std::string(value);
      } else if (arg == "--area") {
        options.area = pw::findAreaByName(value);
        if (options.area == nullptr) {
          options.problem = "\"" + std::string(value) + "\" is not an area";
          return options;
        }
      } else {
        options.rows = value == "24" ? pw::kCallerRows : value == "25" ? pw::kCallerRowsTall : 0;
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
    }
  }
  const bool callerOnly = options.area != nullptr || options.rows != 0 || options.plain;
  if (options.caller) {
    if (options.html) {
      options.problem = "--caller and --html go alone";
    } else if (!options.output.empty()) {
      options.problem = "-o goes with --html";
    }
    if (!haveTarget) options.target = ".";
    if (options.area == nullptr) options.area = &pw::areaSpec(pw::MenuArea::Main);
    if (options.rows == 0) options.rows = pw::kCallerRows;
    return options;
  }
  if (callerOnly) {
    options.problem = "--area, --rows and --plain go with --caller";
  } else if (options.html && options.ansi) {
    options.problem = "--ansi and --html go alone";
  } else if (!options.html && !options.output.empty()) {
    options.problem = "-o goes with --html";
  } else if (!options.html && !haveTarget) {
    options.problem = "no display file is named";
  }
  if (options.html && !haveTarget) options.target = ".";
  return options;
}

void report(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "%s: %s: %s\n", std::string(pw::kViewerName).c_str(), what.c_str(),
               reason.c_str());
}

// Opens the device on the standard output, and on the standard input too when the
// output is a terminal. Raw mode is taken only where keys are waited for: writing to a
// pipe leaves the terminal to the program reading it (a pager sets it up for itself).
pw::Result<void> openViewDevice(pw::TerminalDevice& device) {
  if (pw::Result<void> opened = pw::openDevice(device, pw::kNoHandle, pw::standardOutput());
      !opened) {
    return opened;
  }
  if (!device.outputIsTerminal()) return {};
  pw::closeDevice(device);
  return pw::openDevice(device, pw::standardInput(), pw::standardOutput());
}

// At a terminal: the picture, then a key; elsewhere the text at once.
int showFile(const Options& options) {
  pw::Result<pw::FileBytes> read =
      pw::readFileUpTo(options.target, pw::kMaxViewBytes, pw::SpecialFiles::kRead);
  if (!read) {
    report(read.error().path, read.error().reason);
    return kExitFailure;
  }
  const pw::ViewedScreen screen = pw::parseDisplayFile(read->bytes, read->truncated);
  pw::TerminalDevice device;
  if (pw::Result<void> opened = openViewDevice(device); !opened) {
    report(opened.error().path, opened.error().reason);
    return kExitFailure;
  }
  if (device.outputIsTerminal()) {
    pw::presentLines(device, screen.lines);
  } else {
    pw::ViewStyle style;
    style.glyphs = pw::kHostViewCp437 ? pw::ViewGlyphs::kCp437
                   : device.utf8      ? pw::ViewGlyphs::kUtf8
                                      : pw::ViewGlyphs::kAscii;
    style.crlf = pw::kHostViewCp437;
    style.colour = options.ansi;
    pw::writeDevice(device, pw::renderView(screen, style));
  }
  if (device.outputIsTerminal() && device.inputIsTerminal) {
    std::vector<pw::KeyEvent> keys;
    while (pw::readKeys(device, keys, -1) == pw::DeviceWait::kInterrupted) {
    }
  }
  const bool outputFailed = device.outputFailed;
  pw::closeDevice(device);
  if (outputFailed) {
    report("the output", "could not be written");
    return kExitFailure;
  }
  if (screen.problems.any()) {
    report(options.target,
           "not all of it is a display file: " + pw::problemReport(screen.problems));
    return kExitProblems;
  }
  return kExitOk;
}

int writePage(const Options& options) {
  // PNLWRT.CFG is found as the program finds it: in the directory, then beside pwview.
  pw::Result<pw::MenuPage> page =
      pw::collectMenuPage(pw::ConfigSource{"", options.target, pw::programDirectory()});
  if (!page) {
    report(page.error().path, page.error().reason);
    return kExitFailure;
  }
  const std::string path =
      options.output.empty() ? pw::joinPath(options.target, pw::kPageFileName) : options.output;
  const std::string html = pw::renderMenuPage(*page);
  // Ctrl-C and the other signals that end the program remove the page's temporary file,
  // as they do a run's.
  pw::TerminalDevice signals;
  if (pw::Result<void> opened = pw::openDevice(signals, pw::kNoHandle, pw::standardOutput());
      !opened) {
    report(opened.error().path, opened.error().reason);
    return kExitFailure;
  }
  pw::Result<pw::Directory> dir = pw::openDirectory(pw::parentDirectory(path));
  if (!dir) {
    report(path, dir.error().reason);
    return kExitFailure;
  }
  const std::string name(pw::fileNameOf(path));
  pw::Result<pw::ReplacementFile> file = pw::beginReplacement(*dir, name, name + ".new");
  if (!file) {
    report(path, file.error().reason);
    return kExitFailure;
  }
  if (pw::Result<void> written = pw::writeToReplacement(*file, html); !written) {
    report(path, written.error().reason);
    return kExitFailure;
  }
  if (auto committed = pw::commitReplacement(*file, /*durable=*/false); !committed) {
    report(path, committed.error().reason);
    return kExitFailure;
  }
  const std::size_t flags = page->flagCount();
  if (flags > 0) {
    report(path,
           "written; " + std::to_string(flags) +
               (flags == 1 ? " thing is flagged on the page" : " things are flagged on the page"));
    return kExitProblems;
  }
  return kExitOk;
}

// Where the caller view stands: which level, area and file form, at what height.
struct CallerPlace {
  std::size_t level = 0;
  std::size_t area = 0;  // in the area table
  bool plain = false;
  int rows = pw::kCallerRows;
};

struct CallerShown {
  pw::CallerFile file;
  pw::CallerScreen screen;
  std::string status;
};

CallerShown readCallerPlace(const pw::CallerSite& site, const CallerPlace& place) {
  CallerShown shown;
  const pw::AreaSpec& spec = pw::kAreaTable[place.area];
  const std::string& level = site.levels[place.level];
  shown.file = pw::readCallerFile(site, spec, level, place.plain);
  shown.screen = pw::typeToCaller(shown.file.bytes.value_or(""), place.rows);
  shown.status = pw::callerStatusLine(level, spec, shown.file, shown.screen);
  return shown;
}

// The caller's rows, then the status line in the header's black on grey; the cursor
// where the BBS would go on writing.
pw::Frame callerFrame(const CallerShown& shown) {
  pw::Frame frame;
  const std::size_t rows = shown.screen.rows.size();
  for (std::size_t r = 0; r < rows; ++r) frame.rows[r] = shown.screen.rows[r];
  pw::ScreenRow& status = frame.rows[rows];
  for (std::size_t c = 0; c < status.size(); ++c) {
    const char ch = c < shown.status.size() ? shown.status[c] : ' ';
    status[c] = pw::Cell{static_cast<unsigned char>(ch), 0, 7};
  }
  frame.rowCount = static_cast<int>(rows) + 1;
  frame.cursorRow = shown.screen.cursorRow;
  frame.cursorCol = shown.screen.cursorCol;
  return frame;
}

std::string callerSizeNotice(int rows, pw::TerminalSize size) {
  std::string text = "pwview --caller needs 80 x " + std::to_string(rows + 1) +
                     "; this terminal is " + std::to_string(size.columns) + " x " +
                     std::to_string(size.lines) + ".";
  if (text.size() > static_cast<std::size_t>(size.columns)) {
    text.resize(static_cast<std::size_t>(size.columns));
  }
  return text;
}

// Steps `index` by `step` within `count`; false (and no step) at either end.
bool stepWithin(std::size_t& index, int step, std::size_t count) {
  if (step < 0 && index == 0) return false;
  if (step > 0 && index + 1 >= count) return false;
  index = step < 0 ? index - 1 : index + 1;
  return true;
}

// The caller's screen and its status line until q or Esc (or the input ends).
void runCallerView(pw::TerminalDevice& device, const pw::CallerSite& site, CallerPlace place) {
  CallerShown shown = readCallerPlace(site, place);
  bool bell = false;
  bool noticeShown = false;
  std::vector<pw::KeyEvent> keys;
  for (;;) {
    const pw::TerminalSize size = pw::deviceSize(device);
    const bool tooSmall = size.columns > 0 && size.lines > 0 &&
                          (size.columns < pw::kScreenWidth || size.lines < place.rows + 1);
    if (tooSmall) {
      if (!noticeShown || bell) pw::presentNotice(device, callerSizeNotice(place.rows, size), bell);
      noticeShown = true;
    } else {
      if (noticeShown) device.redrawWhole();
      noticeShown = false;
      pw::presentFrame(device, callerFrame(shown), bell);
    }
    bell = false;
    if (device.outputFailed) return;
    keys.clear();
    const pw::DeviceWait wait = pw::readKeys(device, keys, -1);
    if (wait == pw::DeviceWait::kInterrupted) {
      device.redrawWhole();  // a resize moves or drops what the terminal showed
      noticeShown = false;
      continue;
    }
    if (wait == pw::DeviceWait::kEnded && keys.empty()) return;
    bool reread = false;
    for (const pw::KeyEvent& key : keys) {
      const bool quit = key.hasCharacter &&
                        (key.code == 'q' || key.code == 'Q' || key.code == pw::kEscapeCharacter);
      if (quit) return;
      if (tooSmall) {
        bell = true;  // typed blind: nothing acts
        continue;
      }
      bool moved = true;
      if (!key.hasCharacter && key.code == pw::kScanLeft) {
        moved = stepWithin(place.area, -1, pw::kAreaTable.size());
      } else if (!key.hasCharacter && key.code == pw::kScanRight) {
        moved = stepWithin(place.area, 1, pw::kAreaTable.size());
      } else if (!key.hasCharacter && key.code == pw::kScanUp) {
        moved = stepWithin(place.level, -1, site.levels.size());
      } else if (!key.hasCharacter && key.code == pw::kScanDown) {
        moved = stepWithin(place.level, 1, site.levels.size());
      } else if (key.hasCharacter && (key.code == 'p' || key.code == 'P')) {
        place.plain = !place.plain;
      } else if (key.hasCharacter && (key.code == 'r' || key.code == 'R')) {
        place.rows = place.rows == pw::kCallerRows ? pw::kCallerRowsTall : pw::kCallerRows;
        device.redrawWhole();  // the status line moves to another row
      } else {
        moved = false;
      }
      if (moved) {
        reread = true;
      } else {
        bell = true;
      }
    }
    if (reread) shown = readCallerPlace(site, place);
    if (wait == pw::DeviceWait::kEnded) return;
  }
}

std::string joinedLevels(const std::vector<std::string>& levels) {
  std::string out;
  for (const std::string& level : levels) {
    if (!out.empty()) out += ", ";
    out += level;
  }
  return out;
}

int showCaller(const Options& options) {
  pw::Result<pw::CallerSite> site =
      pw::loadCallerSite(pw::ConfigSource{"", options.target, pw::programDirectory()});
  if (!site) {
    report(site.error().path, site.error().reason);
    return kExitFailure;
  }
  const std::optional<std::size_t> level = pw::findLevel(*site, options.level);
  if (!level) {
    report(site->levelFile,
           "has no level " + options.level + "; its levels are " + joinedLevels(site->levels));
    return kExitFailure;
  }
  CallerPlace place;
  place.level = *level;
  place.area = static_cast<std::size_t>(options.area - pw::kAreaTable.data());
  place.plain = options.plain;
  place.rows = options.rows;

  pw::TerminalDevice device;
  if (pw::Result<void> opened = openViewDevice(device); !opened) {
    report(opened.error().path, opened.error().reason);
    return kExitFailure;
  }
  int status = kExitOk;
  if (device.outputIsTerminal()) {
    runCallerView(device, *site, place);
    if (device.showsFrame()) {
      pw::leaveCursorBelowText(device);
    } else {
      pw::writeDevice(device, "\r\n");  // under the size notice
    }
  } else {
    const CallerShown shown = readCallerPlace(*site, place);
    const std::string path = pw::pathIn(site->displayDir, shown.file.name);
    if (shown.file.readError) {
      report(shown.file.readError->path.empty() ? path : shown.file.readError->path,
             shown.file.readError->reason);
      status = kExitFailure;
    } else if (!shown.file.bytes) {
      report(path, "not found: run the " + std::string(options.area->areaName) + " area");
      status = kExitFailure;
    } else {
      pw::writeDevice(device, pw::callerText(shown.screen, pw::kHostLogForm, options.ansi));
    }
  }
  const bool outputFailed = device.outputFailed;
  pw::closeDevice(device);
  if (outputFailed) {
    report("the output", "could not be written");
    return kExitFailure;
  }
  return status;
}

}  // namespace

#ifdef _WIN32
// The wide arguments (-municode), so that any name Windows allows arrives whole.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  const std::vector<std::string> arguments = pw::programArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const Options options = parseOptions(args);
  int status = kExitOk;
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
    status = std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
  } else if (options.version) {
    std::fputs("pwview (Panelwright) " PW_VERSION "\n", stdout);
    status = std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
  } else if (!options.problem.empty()) {
    std::fputs(pw::usageErrorText(pw::kViewerName, options.problem).c_str(), stderr);
    status = kExitUsage;
  } else if (options.html) {
    status = writePage(options);
  } else if (options.caller) {
    status = showCaller(options);
  } else {
    status = showFile(options);
  }
  return status;
}
