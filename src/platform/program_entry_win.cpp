// The program's start on Windows: the wide arguments in the program's text, and whether
// the console window is the program's alone.
#include <windows.h>

#include "platform/host_text_win.h"
#include "platform/program_entry.h"

namespace pw {

std::vector<std::string> programArguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(programText(argv[i]));
  return args;
}

bool hasConsoleOfItsOwn() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
  // Room for two: a count of 1 means this process alone, where a command prompt's
  // console lists the prompt too.
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace pw
