// pwview: shows one display file as a caller's terminal would, or writes the page of a
// BBS's menus with the access matrix; every way out goes through main's one return.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_forms.h"
#include "platform/file_system.h"
#include "platform/terminal_device.h"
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
         name + " --help | --version\n\n";
}

constexpr std::string_view kUsageHead =
    "  FILE             show a display file as a caller's terminal would; to a pipe or\n"
    "                   a file, write it as text\n"
    "  --ansi           with FILE: keep the colours in the text written\n"
    "  --html [DIR]     write the page of the BBS's menus whose PNLWRT.CFG is in DIR\n"
    "                   (the current directory when none is named), else beside\n"
    "                   pwview\n"
    "  -o FILE          with --html: write the page to FILE\n";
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
  if (options.html && options.ansi) {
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

// At a terminal: the picture, then a key; elsewhere the text at once.
int showFile(const Options& options) {
  pw::Result<pw::FileBytes> read =
      pw::readFileUpTo(options.target, pw::kMaxViewBytes, pw::SpecialFiles::kRead);
  if (!read) {
    report(read.error().path, read.error().reason);
    return kExitFailure;
  }
  const pw::ViewedScreen screen = pw::parseDisplayFile(read->bytes, read->truncated);
  // Raw mode is taken only where a key is waited for: writing to a pipe leaves the
  // terminal to the program reading it (a pager sets it up for itself).
  pw::TerminalDevice device;
  if (pw::Result<void> opened = pw::openDevice(device, pw::kNoHandle, pw::standardOutput());
      !opened) {
    report(opened.error().path, opened.error().reason);
    return kExitFailure;
  }
  if (device.outputIsTerminal) {
    pw::closeDevice(device);
    if (pw::Result<void> opened = pw::openDevice(device, pw::standardInput(), pw::standardOutput());
        !opened) {
      report(opened.error().path, opened.error().reason);
      return kExitFailure;
    }
  }
  if (device.outputIsTerminal) {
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
  if (device.outputIsTerminal && device.inputIsTerminal) {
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
  pw::Result<pw::ReplacementFile> file =
      pw::beginReplacement(path, std::string(pw::fileNameOf(path)) + ".new");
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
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
  } else {
    status = showFile(options);
  }
  return status;
}
