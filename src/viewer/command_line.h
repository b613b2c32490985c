// pwview's command line: the file view, the page, or the caller's screen, with their
// options, and the usage text, parsed from the arguments alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/area_table.h"

namespace pw {

struct ViewerOptions {
  bool help = false;
  bool version = false;
  bool html = false;
  bool ansi = false;
  bool caller = false;
  std::string level;               // --caller
  const AreaSpec* area = nullptr;  // --area
  int rows = 0;                    // --rows
  bool plain = false;
  bool ice = false;          // --ice: blink shown as a bright background
  std::string target;        // the display file, or the BBS's working directory
  bool targetNamed = false;  // given on the command line (not the current directory)
  std::string output;        // -o
  std::string problem;       // not empty: the command line cannot be followed, and why
};

// Parses `args` (without the program's name): FILE [--ansi] [--ice]; --html [DIR]
// [-o FILE]; --caller LEVEL [--area AREA] [--rows 24|25] [--plain] [--ansi] [--ice]
// [DIR]; --help (and the
// host's other forms of it); --version. Never fails: a line it cannot follow gives
// `problem`, the first thing wrong with it; --help or --version anywhere before that
// gives that alone.
ViewerOptions parseViewerOptions(const std::vector<std::string_view>& args);

// The usage, with the host's forms of the help options, lines ending in "\n".
std::string viewerUsage();

}  // namespace pw
