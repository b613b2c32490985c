// pwview: shows one display file as a caller's terminal would, the screen a caller at a
// level is left with, or writes the page of a BBS's menus with the access matrix; every
// way out goes through main's one return.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/text_encoding.h"
#include "codec/ascii_text.h"
#include "codec/fixed_names.h"
#include "console/exit_status.h"
#include "platform/command_forms.h"
#include "platform/file_system.h"
#include "platform/program_entry.h"
#include "platform/terminal_device.h"
#include "viewer/caller_loop.h"
#include "viewer/caller_view.h"
#include "viewer/command_line.h"
#include "viewer/menu_html.h"
#include "viewer/menu_page.h"
#include "viewer/screen_file.h"
#include "viewer/view_text.h"

namespace {

// What each way out told: a file not read or written fails; parts of a file left out,
// or things flagged on the page, are warnings.
constexpr pw::Told kFailed{.failed = true};
constexpr pw::Told kWarned{.warnings = 1};

void report(const std::string& what, const std::string& reason) {
#ifdef _WIN32
  // A path (UTF-8) in code page 437, as the console and the program's log show text.
  const std::string shown = pw::screenFormOfName(what);
#else
  const std::string& shown = what;
#endif
  std::fprintf(stderr, "%s: %s: %s\n", std::string(pw::kViewerName).c_str(), shown.c_str(),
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
pw::Told showFile(const pw::ViewerOptions& options) {
  pw::Result<pw::FileBytes> read =
      pw::readFileUpTo(options.target, pw::kMaxViewBytes, pw::SpecialFiles::kRead);
  if (!read) {
    report(read.error().path, read.error().reason);
    return kFailed;
  }
  const pw::ViewedScreen screen = pw::parseDisplayFile(read->bytes, read->truncated, options.ice);
  pw::TerminalDevice device;
  if (pw::Result<void> opened = openViewDevice(device); !opened) {
    report(opened.error().path, opened.error().reason);
    return kFailed;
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
    return kFailed;
  }
  if (screen.problems.any()) {
    report(options.target,
           "not all of it is a display file: " + pw::problemReport(screen.problems));
    return kWarned;
  }
  return {};
}

// Where PNLWRT.CFG is looked for: in the directory named, and only there; without one,
// as the program looks, in the current directory, then beside pwview.
pw::ConfigSource configSource(const pw::ViewerOptions& options) {
  return pw::ConfigSource{"", options.target,
                          options.targetNamed ? std::string() : pw::programDirectory()};
}

// Tells why the BBS could not be read: a PNLWRT.CFG that is not there is "not found".
void reportSite(const pw::Error& error) {
  const bool missingConfig =
      error.kind == pw::ErrorKind::kNotFound &&
      pw::equalIgnoringAsciiCase(pw::fileNameOf(error.path), pw::kConfigFileName);
  report(error.path, missingConfig ? "not found" : error.reason);
}

pw::Told writePage(const pw::ViewerOptions& options) {
  pw::Result<pw::MenuPage> page = pw::collectMenuPage(configSource(options));
  if (!page) {
    reportSite(page.error());
    return kFailed;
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
    return kFailed;
  }
  pw::Result<pw::Directory> dir = pw::openDirectory(pw::parentDirectory(path));
  if (!dir) {
    report(path, dir.error().reason);
    return kFailed;
  }
  const std::string name(pw::fileNameOf(path));
  pw::Result<pw::ReplacementFile> file = pw::beginReplacement(*dir, name, name + ".new");
  if (!file) {
    report(path, file.error().reason);
    return kFailed;
  }
  if (pw::Result<void> written = pw::writeToReplacement(*file, html); !written) {
    report(path, written.error().reason);
    return kFailed;
  }
  if (auto committed = pw::commitReplacement(*file, /*durable=*/false); !committed) {
    report(path, committed.error().reason);
    return kFailed;
  }
  const std::size_t flags = page->flagCount();
  if (flags > 0) {
    report(path,
           "written; " + std::to_string(flags) +
               (flags == 1 ? " thing is flagged on the page" : " things are flagged on the page"));
    return kWarned;
  }
  std::printf("%s: %s: written\n", std::string(pw::kViewerName).c_str(), path.c_str());
  return std::fflush(stdout) == 0 ? pw::Told{} : kFailed;
}

std::string joinedLevels(const std::vector<std::string>& levels) {
  std::string out;
  for (const std::string& level : levels) {
    if (!out.empty()) out += ", ";
    out += level;
  }
  return out;
}

pw::Told showCaller(const pw::ViewerOptions& options) {
  pw::Result<pw::CallerSite> site = pw::loadCallerSite(configSource(options));
  if (!site) {
    reportSite(site.error());
    return kFailed;
  }
  const std::optional<std::size_t> level = pw::findLevel(*site, options.level);
  if (!level) {
    report(site->levelFile, "has no level " + options.level + "; its levels are " +
                                joinedLevels(site->site.levels.levels));
    return kFailed;
  }
  pw::CallerPlace place;
  place.level = *level;
  place.area = static_cast<std::size_t>(options.area - pw::kAreaTable.data());
  place.plain = options.plain;
  place.rows = options.rows;
  place.ice = options.ice;

  pw::TerminalDevice device;
  if (pw::Result<void> opened = openViewDevice(device); !opened) {
    report(opened.error().path, opened.error().reason);
    return kFailed;
  }
  pw::Told told;
  if (device.outputIsTerminal()) {
    pw::runCallerView(device, *site, place);
    if (device.showsFrame()) {
      pw::leaveCursorBelowText(device);
    } else {
      pw::writeDevice(device, "\r\n");  // under the size notice
    }
  } else {
    const pw::CallerShown shown = pw::readCallerPlace(*site, place);
    const std::string path = pw::pathIn(site->site.displayDir, shown.file.name);
    if (shown.file.readError) {
      report(shown.file.readError->path.empty() ? path : shown.file.readError->path,
             shown.file.readError->reason);
      told.failed = true;
    } else if (!shown.file.bytes) {
      report(path, "not found: run the " + std::string(options.area->areaName) + " area");
      told.failed = true;
    } else {
      pw::writeDevice(device, pw::callerText(shown.screen, pw::kHostLogForm, options.ansi));
    }
  }
  const bool outputFailed = device.outputFailed;
  pw::closeDevice(device);
  if (outputFailed) {
    report("the output", "could not be written");
    return kFailed;
  }
  return told;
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
  const pw::ViewerOptions options = pw::parseViewerOptions(args);
  pw::Told told;
  if (!options.problem.empty()) {
    std::fputs(pw::usageErrorText(pw::kViewerName, options.problem).c_str(), stderr);
  } else if (options.help || options.version) {
    std::fputs(options.help ? pw::viewerUsage().c_str() : "pwview (Panelwright) " PW_VERSION "\n",
               stdout);
    told.failed = std::fflush(stdout) != 0;
  } else if (options.html) {
    told = writePage(options);
  } else if (options.caller) {
    told = showCaller(options);
  } else {
    told = showFile(options);
  }
  return options.problem.empty() ? pw::exitStatus(told) : pw::kExitUsage;
}
