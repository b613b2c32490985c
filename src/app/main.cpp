// Program entry: opens the console on this process's terminal, runs the shell, and ends
// through this one path so the terminal is always given back as it was.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "app/shell.h"
#include "console/console.h"
#include "console/terminal.h"

int main() {
  pw::Terminal terminal;
  if (std::optional<pw::FsError> error = pw::openTerminal(terminal, STDIN_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr, "panelwright: cannot use the terminal: %s\n", error->reason.c_str());
    return pw::kExitFailure;
  }
  pw::Console console;
  console.terminal = &terminal;
  int status = pw::runShell(console, ".");
  pw::flushConsole(console);
  pw::closeTerminal(terminal);
  return status;
}
