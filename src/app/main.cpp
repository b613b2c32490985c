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
#include "platform/terminal_device.h"

#ifndef PW_VERSION
#error "the build gives the version"
#endif

namespace {

using pw::kProgramName;

int runConsole(const pw::ShellRequest& request) {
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
  pw::flushConsole(console);
  pw::closeTerminal(terminal);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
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
  return runConsole(request);
}
