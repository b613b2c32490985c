// What a run told, shown again before its closing key when it has scrolled away.
#include "app/told_again.h"

#include "app/messages.h"

namespace pw {
namespace {

std::uint64_t position(const Console& console) {
  return console.screen.rowsGone + static_cast<std::uint64_t>(console.screen.cursorRow);
}

}  // namespace

void tellRemembered(Console& console, ToldLines& told, std::string_view text) {
  const std::uint64_t first = position(console);
  printMessage(console, text);
  told.push_back(
      ToldLine{std::string(text), first, static_cast<std::size_t>(position(console) - first)});
}

bool anyScrolledAway(const Console& console, const ToldLines& told) {
  for (const ToldLine& line : told) {
    if (line.firstRow < console.screen.rowsGone) return true;
  }
  return false;
}

void showToldAgain(Console& console, const ToldLines& told, std::size_t rows) {
  if (!anyScrolledAway(console, told)) return;
  // The count of the rest takes a row of its own when not everything fits.
  std::size_t shown = 0;
  std::size_t used = 0;
  std::size_t total = 0;
  for (const ToldLine& line : told) total += line.rows;
  const std::size_t room = total <= rows ? rows : rows - 1;
  while (shown < told.size() && used + told[shown].rows <= room) used += told[shown++].rows;
  printLine(console, "");
  printLine(console, "Told during the run, and scrolled off the screen since:");
  for (std::size_t i = 0; i < shown; ++i) printMessage(console, told[i].text);
  const std::size_t rest = told.size() - shown;
  if (rest > 0) {
    printMessage(console, "... and " + std::to_string(rest) + " more.");
  }
}

}  // namespace pw
