// Program entry: reads the command line, opens the console on this process's terminal,
// runs the shell, and ends through this one path so the terminal is always given back
// as it was.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/shell.h"
#include "console/console.h"
#include "console/exit_status.h"
#include "console/terminal.h"
#include "platform/command_forms.h"
#include "platform/file_system.h"
#include "platform/program_entry.h"
#include "platform/terminal_device.h"

#ifndef PW_VERSION
#error "the build gives the version"
#endif

namespace {

using pw::kProgramName;

// The last line of a failure screen in a window of the program's own, which closes
// with the program.
constexpr std::string_view kCloseWindowPrompt = "Press any key to close this window.";

// `waitBeforeClosing`: a failure screen stays until a key is pressed.
int runConsole(const pw::ShellRequest& request, bool waitBeforeClosing) {
  // A run without the menu reads no keys: the input stays as it is (a terminal is not
  // put in raw mode), and the screens go out as the plain log even to a terminal.
  const bool unattended = request.mode != pw::ShellMode::kMenu;
  pw::Terminal terminal;
  if (pw::Result<void> opened = pw::openTerminal(
          terminal, unattended ? pw::kNoHandle : pw::standardInput(), pw::standardOutput());
      !opened) {
    std::fprintf(stderr, "%s: cannot use the terminal: %s\n", std::string(kProgramName).c_str(),
                 opened.error().reason.c_str());
    return pw::kExitFailure;
  }
  if (unattended) terminal.device.showAsLog();
  pw::Console console;
  console.terminal = &terminal;
  int status = pw::runShell(console, request);
  if (status == pw::kExitFailure && waitBeforeClosing) {
    pw::printLine(console, "");
    pw::printLine(console, kCloseWindowPrompt);
    pw::waitKey(console);
  }
  pw::flushConsole(console);
  pw::closeTerminal(terminal);
  return status;
}

}  // namespace

#ifdef _WIN32
// The wide arguments (-municode), so that any name Windows allows arrives whole.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  // As servers do: a service's soft limit of open files can be far below what a run
  // over many levels wants, its hard limit seldom is.
  pw::raiseOpenFileLimit();
  const std::vector<std::string> arguments = pw::programArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const pw::CommandLine line = pw::parseCommandLine(args);
  switch (line.mode) {
    case pw::CommandMode::kHelp:
      std::fputs(pw::usageText(kProgramName).c_str(), stdout);
      return std::fflush(stdout) == 0 ? pw::kExitOk : pw::kExitFailure;
    case pw::CommandMode::kVersion:
      std::fputs("Panelwright " PW_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? pw::kExitOk : pw::kExitFailure;
    case pw::CommandMode::kUsageError:
      std::fputs(pw::usageErrorText(kProgramName, line.problem).c_str(), stderr);
      return pw::kExitUsage;
    case pw::CommandMode::kMenu:
    case pw::CommandMode::kMake:
    case pw::CommandMode::kCheck:
      break;
  }
  pw::ShellRequest request;
  if (!line.configPath.empty()) {
    request.config.file = line.configPath;
  } else {
    request.config.workDir = ".";
    request.config.programDir = pw::programDirectory();
  }
  if (line.mode == pw::CommandMode::kMake || line.mode == pw::CommandMode::kCheck) {
    request.mode =
        line.mode == pw::CommandMode::kMake ? pw::ShellMode::kMake : pw::ShellMode::kCheck;
    request.areas = line.areas;
  }
  // Started from Explorer (no argument, a console of its own): the window would close
  // with a failure screen before it could be read. Never anywhere else, so that no
  // nightly event can hang on it.
  return runConsole(request, args.empty() && pw::hasConsoleOfItsOwn());
}
