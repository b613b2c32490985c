// Program entry: opens the console on this process's terminal, runs the shell, and ends
// through this one path so the terminal is always given back as it was.
#include <cstdio>

#include "app/shell.h"
#include "console/console.h"
#include "console/terminal.h"
#include "platform/terminal_device.h"

int main() {
  pw::Terminal terminal;
  if (pw::Result<void> opened =
          pw::openTerminal(terminal, pw::standardInput(), pw::standardOutput());
      !opened) {
    std::fprintf(stderr, "panelwright: cannot use the terminal: %s\n",
                 opened.error().reason.c_str());
    return pw::kExitFailure;
  }
  pw::Console console;
  console.terminal = &terminal;
  int status = pw::runShell(console, ".");
  pw::flushConsole(console);
  pw::closeTerminal(terminal);
  return status;
}
