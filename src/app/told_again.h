// The warnings and notes a run told, remembered where they stood on the screen, so that
// the ones scrolled off it by the closing key can be shown again there: the screen is
// redrawn in place, so they are in no terminal's scrollback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace pw {

struct ToldLine {
  std::string text;
  std::uint64_t firstRow = 0;  // Screen::rowsGone plus the cursor's row when it was printed
  std::size_t rows = 0;        // the screen rows it took
};

using ToldLines = std::vector<ToldLine>;

// The screen rows, of a 24-row terminal, left for the lines shown again: the rest keep
// the run's closing lines (its count, the key prompt) in view.
inline constexpr std::size_t kToldAgainRows = 16;

// Prints `text` as printMessage does, and remembers it in `told`.
void tellRemembered(Console& console, ToldLines& told, std::string_view text);

// True when the first row of a line in `told` is no longer on the screen.
bool anyScrolledAway(const Console& console, const ToldLines& told);

// When a line of `told` has scrolled away: an empty line, a heading, then every line of
// `told` in order, as many as fit in `rows` screen rows, and a line that counts the rest.
// Nothing when every line is still on the screen.
void showToldAgain(Console& console, const ToldLines& told, std::size_t rows = kToldAgainRows);

}  // namespace pw
