// The caller view's loop at a terminal, and what its keys do.
#include "viewer/caller_loop.h"

#include <vector>

#include "console/sized_view.h"
#include "display/area_table.h"

namespace pw {
namespace {

// Steps `index` by `step` within `count`; false (and no step) at either end.
bool stepWithin(std::size_t& index, int step, std::size_t count) {
  // Only the sign of `step` counts. `index` is unsigned, so going back from 0 would wrap to a huge
  // value instead of turning negative.
  if (step < 0 && index == 0) return false;
  // Written as `index + 1` so that an empty list is refused too, where `count - 1` would wrap.
  // With 3 entries, index 1 may go on to 2, and 2 is refused.
  if (step > 0 && index + 1 >= count) return false;
  index = step < 0 ? index - 1 : index + 1;
  return true;
}

// `lower` must be a letter from a to z, since the capital is found by its distance: 'q' (113)
// gives 'Q' (81).
bool isCharacter(const KeyEvent& key, char lower) {
  const char upper = static_cast<char>(lower - 'a' + 'A');
  return key.hasCharacter && (key.code == lower || key.code == upper);
}

// A scan code and a character can have the same byte, so `hasCharacter` decides which of the two
// `code` holds.
bool isScan(const KeyEvent& key, unsigned char code) {
  return !key.hasCharacter && key.code == code;
}

bool isQuit(const KeyEvent& key) {
  return isCharacter(key, 'q') || (key.hasCharacter && key.code == kEscapeCharacter);
}

}  // namespace

// The area and the level are used as indexes unchecked: both must be in range on entry, and
// stepWithin then keeps them there.
CallerShown readCallerPlace(const CallerSite& site, const CallerPlace& place) {
  CallerShown shown;
  const AreaSpec& spec = kAreaTable[place.area];
  const std::string& level = site.site.levels.levels[place.level];
  shown.file = readCallerFile(site, spec, level, place.plain);
  // A file without bytes is typed as empty text, so the reason it has none is told by the status
  // line alone.
  shown.screen =
      typeToCaller(shown.file.bytes.value_or(""), place.rows, CallerTerminalOptions{place.ice, 0});
  shown.status = callerStatusLine(level, spec, shown.file, shown.screen);
  return shown;
}

Frame callerFrame(const CallerShown& shown, bool withStatus) {
  Frame frame;
  const std::size_t rows = shown.screen.rows.size();
  for (std::size_t r = 0; r < rows; ++r) frame.rows[r] = shown.screen.rows[r];
  frame.rowCount = static_cast<int>(rows);
  if (withStatus) {
    // The status line takes the row after the caller's last, so the frame needs room for one row
    // more than the screen has.
    ScreenRow& status = frame.rows[rows];
    // Runs over the width of the row, not of the text, so that the grey reaches the right edge
    // behind a short status.
    for (std::size_t c = 0; c < status.size(); ++c) {
      const char ch = c < shown.status.size() ? shown.status[c] : ' ';
      status[c] = Cell{static_cast<unsigned char>(ch), 0, 7};
    }
    ++frame.rowCount;
  }
  frame.cursorRow = shown.screen.cursorRow;
  frame.cursorCol = shown.screen.cursorCol;
  return frame;
}

CallerKeyEffect applyCallerKey(CallerPlace& place, const KeyEvent& key, std::size_t levelCount) {
  if (isQuit(key)) return CallerKeyEffect::kQuit;
  // p and r cannot fail, so this turns false just for a step past an end or a key without a
  // meaning.
  bool moved = true;
  if (isScan(key, kScanLeft)) {
    moved = stepWithin(place.area, -1, kAreaTable.size());
  } else if (isScan(key, kScanRight)) {
    moved = stepWithin(place.area, 1, kAreaTable.size());
  } else if (isScan(key, kScanUp)) {
    moved = stepWithin(place.level, -1, levelCount);
  } else if (isScan(key, kScanDown)) {
    moved = stepWithin(place.level, 1, levelCount);
  } else if (isCharacter(key, 'p')) {
    place.plain = !place.plain;
  } else if (isCharacter(key, 'r')) {
    place.rows = place.rows == kCallerRows ? kCallerRowsTall : kCallerRows;
  } else {
    moved = false;
  }
  return moved ? CallerKeyEffect::kMoved : CallerKeyEffect::kRefused;
}

std::string callerSizeAdvice(int rows) {
  return rows == kCallerRowsTall
             ? "Make the terminal larger, press r for 24 rows, or pipe the output (| less); q ends."
             : "Make the terminal larger, or pipe the output (| less); q ends.";
}

void runCallerView(TerminalDevice& device, const CallerSite& site, CallerPlace place) {
  CallerShown shown = readCallerPlace(site, place);
  SizedView view;
  bool bell = false;
  std::vector<KeyEvent> keys;
  for (;;) {
    // At exactly the caller's rows the screen is shown alone; a row more takes the
    // status line.
    const TerminalSize size = deviceSize(device);
    // A size of zero lines or less counts as having room for the status line.
    const bool withStatus = size.lines <= 0 || size.lines > place.rows;
    const std::string need = "pwview --caller needs 80 x " + std::to_string(place.rows);
    presentSized(device, view, callerFrame(shown, withStatus), kScreenWidth, place.rows, need,
                 callerSizeAdvice(place.rows), bell);
    // The bell is for one showing. However many keys of a batch are refused below, they set it
    // once for the next pass.
    bell = false;
    if (device.outputFailed) return;
    keys.clear();
    const DeviceWait wait = readKeys(device, keys, -1);
    if (wait == DeviceWait::kInterrupted) {
      // The next pass then shows the same place at the new size, without reading the file again.
      forgetTerminalSize(view);
      continue;
    }
    // Keys that arrived together with the end of the input are still acted on; the loop then ends
    // after the batch.
    if (wait == DeviceWait::kEnded && keys.empty()) return;
    bool reread = false;
    for (const KeyEvent& key : keys) {
      const int rowsBefore = place.rows;
      const CallerKeyEffect effect = applyCallerKey(place, key, site.site.levels.levels.size());
      if (effect == CallerKeyEffect::kQuit) return;
      if (effect == CallerKeyEffect::kRefused) bell = true;
      if (effect == CallerKeyEffect::kMoved) reread = true;
      if (place.rows != rowsBefore) device.redrawWhole();  // the status line moves
    }
    // One reading serves the whole batch: three presses of the right arrow read the last area
    // reached, not the two passed on the way.
    if (reread) shown = readCallerPlace(site, place);
    if (wait == DeviceWait::kEnded) return;
  }
}

}  // namespace pw
