// What a program learns of how it was started: its arguments in the program's own form
// of text, and whether it has a console window of its own (started from Explorer).
#pragma once

#include <string>
#include <vector>

namespace pw {

// The arguments after the program's name. On Windows they come as UTF-16 (wmain) and are
// turned into the program's text without loss; on POSIX they are the bytes given.
#ifdef _WIN32
std::vector<std::string> programArguments(int argc, wchar_t** argv);
#else
std::vector<std::string> programArguments(int argc, char** argv);
#endif

// True when the program's input is a console that no other process shares: a window
// that Windows opened for this program alone (a double-click in Explorer), which closes
// as soon as it ends. False in a command prompt, a batch, a pipe, a service or an event
// runner, and always on POSIX.
bool hasConsoleOfItsOwn();

}  // namespace pw
