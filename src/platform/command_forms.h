// The command-line forms that differ between hosts: the programs' names (as a Windows
// sysop calls them, PNLWRT and PWVIEW), and "/?" for help beside "--help" and "-h" on
// Windows.
#pragma once

#include <string>
#include <string_view>

namespace pw {

// The names the programs are called by on this host, for their messages and usage.
#ifdef _WIN32
inline constexpr std::string_view kProgramName = "PNLWRT";
inline constexpr std::string_view kViewerName = "PWVIEW";
#else
inline constexpr std::string_view kProgramName = "panelwright";
inline constexpr std::string_view kViewerName = "pwview";
#endif

// What a program prints on standard error for a command line it cannot follow: the
// problem under its name, and where to find the usage.
inline std::string usageErrorText(std::string_view program, std::string_view problem) {
  const std::string name(program);
  return name + ": " + std::string(problem) + "\nTry '" + name + " --help' for more information.\n";
}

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
