// The program's start on POSIX: arguments as the bytes given; a terminal is never the
// program's own window.
#include "platform/program_entry.h"

namespace pw {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

bool hasConsoleOfItsOwn() {
  return false;
}

}  // namespace pw
