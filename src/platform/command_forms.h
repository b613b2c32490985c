// The command-line forms that differ between hosts: Windows programs take "/?" for help
// beside "--help" and "-h".
#pragma once

#include <string_view>

namespace pw {

// True when `arg` asks for the usage in one of the host's forms.
inline bool isHelpOption(std::string_view arg) {
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  return arg == "--help" || arg == "-h";
}

// The usage's line for the help options, with its line end.
#ifdef _WIN32
inline constexpr std::string_view kHelpUsageLine = "  --help, -h, /?   this text\n";
#else
inline constexpr std::string_view kHelpUsageLine = "  --help, -h       this text\n";
#endif

}  // namespace pw
