// The five menu areas and every constant in which they differ, as one table.
#pragma once

#include <array>
#include <string_view>

#include "codec/fixed_names.h"

namespace pw {

enum class MenuArea { Doors, Main, Message, Files, Sysop };

// Each field is a 10-byte ANSI colour string, ESC "[" attribute ";" fg ";" bg "m".
struct ColourScheme {
  std::string_view frameLight;
  std::string_view frameDark;
  std::string_view titleFill;
  std::string_view titleText;
  std::string_view rowText;
};

struct AreaSpec {
  MenuArea area;
  char menuDigit;
  std::string_view areaName;
  std::string_view titleSuffix;
  std::string_view sourceFile;
  std::string_view outputPrefix;
  std::string_view progressLabel;
  std::string_view totalsLabel;
  int cellTextWidth;
  int cellTrailSpaces;
  ColourScheme colours;
  bool isDoorArea;
};

// clang-format off
inline constexpr std::array<AreaSpec, 5> kAreaTable = {{
  // area             digit name       suffix            source         prefix  progress        totals                           width trail
  {MenuArea::Doors,   '1', "Doors",   " Doors Menu",   kDoorMenuFileName,    "SFDR", "Doors Menu",   "Total Doors: ",                 24,   0,
   {"\x1b[1;36;46m", "\x1b[0;30;46m", "\x1b[0;36;46m", "\x1b[0;34;46m", "\x1b[0;30;46m"}, true},
  {MenuArea::Main,    '2', "Main",    " Main Menu",    kMainMenuFileName,    "MAIN", "Main Menu",    "Total Main Menu Commands: ",    29,   2,
   {"\x1b[1;34;44m", "\x1b[0;30;44m", "\x1b[0;34;44m", "\x1b[1;33;44m", "\x1b[1;37;44m"}, false},
  {MenuArea::Message, '3', "Message", " Message Menu", kMessageMenuFileName, "MSG",  "Message Menu", "Total Message Menu Commands: ", 30,   1,
   {"\x1b[1;31;41m", "\x1b[0;30;41m", "\x1b[0;31;41m", "\x1b[1;37;41m", "\x1b[1;37;41m"}, false},
  {MenuArea::Files,   '4', "Files",   " Files Menu",   kFilesMenuFileName,   "FILE", "File Menu",    "Total File Menu Commands: ",    29,   2,
   {"\x1b[1;35;45m", "\x1b[0;30;45m", "\x1b[0;35;45m", "\x1b[1;37;45m", "\x1b[1;37;45m"}, false},
  {MenuArea::Sysop,   '5', "Sysop",   " Sysop Menu",   kSysopMenuFileName,   "SOP",  "Sysop Menu",   "Total Sysop Menu Commands: ",   29,   2,
   {"\x1b[1;37;47m", "\x1b[0;30;47m", "\x1b[0;37;47m", "\x1b[0;32;47m", "\x1b[0;34;47m"}, false},
}};
// clang-format on

// The area of a main-menu digit '1'..'5', or null for any other key.
const AreaSpec* findAreaByDigit(char digit);

// The area whose name is `name`, ignoring ASCII case ("doors", "MAIN"), or null.
const AreaSpec* findAreaByName(std::string_view name);

// The row of `area`.
const AreaSpec& areaSpec(MenuArea area);

}  // namespace pw
