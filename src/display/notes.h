// Notes on what callers are left with, which change no status: a display file taller
// than a caller's screen, and two commands one level sees in an area with the same key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "codec/caller_terminal.h"
#include "display/area_table.h"

namespace pw {

// A display file that fills more rows than a caller's screen has, so that its top
// scrolls away: `height` rows (the row the cursor is left on, where the BBS writes its
// prompt, counted), of which a screen of `screenRows` shows the last `screenRows`.
struct TallFileNote {
  std::string fileName;
  std::size_t height = 0;
  int screenRows = kCallerRows;
  std::size_t scrolledAway = 0;
};

// The note on `bytes`, the display file `fileName`, for a caller's screen of
// `screenRows` rows (its top from the last clear); none when it fits.
std::optional<TallFileNote> tallFileNote(std::string_view fileName, std::string_view bytes,
                                         int screenRows = kCallerRows);

// "MAIN255.CLR is 31 rows high: a caller's 80 x 24 screen shows its last 24; the top 7
// scroll away."
std::string noteText(const TallFileNote& note);

// The note on `bytes`, the display file `fileName`, when the caller's terminal reads
// escape sequences in it that it does not act on (typeToTerminal), naming each once:
// "MSG20.CLR holds escape sequences the preview draws as nothing: ESC[?25l, ESC[4m.";
// none when there are none.
std::optional<std::string> unhandledSequencesNote(std::string_view fileName,
                                                  std::string_view bytes);

// Two or more commands that a level sees in an area whose shown texts give the same
// key: the first letter or digit that stands alone in parentheses, as in
// "(M)essage Areas", compared ignoring case (a door's key is the one its cell shows).
struct KeyClash {
  std::string level;
  std::string_view areaName;
  char key = 0;                       // upper case
  std::vector<std::string> commands;  // the texts as the menu shows them, in menu order
};

// The key of one command's shown text, upper case; none when it has none.
std::optional<char> commandKey(std::string_view shownText);

// The clashes of every level of `levels` (in that order) among the commands its menu
// of the area shows (the rows its display file holds), once per level and key, keys in
// the order of their first command.
std::vector<KeyClash> findKeyClashes(const std::vector<MenuEntry>& entries,
                                     const std::vector<std::string>& levels, const AreaSpec& spec);

// "Level 20 sees two Main commands with the key M: "(M)essage Areas" and "(M)ain Menu
// Again"."
std::string noteText(const KeyClash& clash);

}  // namespace pw
