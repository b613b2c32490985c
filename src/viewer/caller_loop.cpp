// The caller view's loop at a terminal, and what its keys do.
#include "viewer/caller_loop.h"

#include <vector>

#include "console/sized_view.h"
#include "display/area_table.h"

namespace pw {
namespace {

// Steps `index` by `step` within `count`; false (and no step) at either end.
bool stepWithin(std::size_t& index, int step, std::size_t count) {
  if (step < 0 && index == 0) return false;
  if (step > 0 && index + 1 >= count) return false;
  index = step < 0 ? index - 1 : index + 1;
  return true;
}

bool isCharacter(const KeyEvent& key, char lower) {
  const char upper = static_cast<char>(lower - 'a' + 'A');
  return key.hasCharacter && (key.code == lower || key.code == upper);
}

bool isScan(const KeyEvent& key, unsigned char code) {
  return !key.hasCharacter && key.code == code;
}

bool isQuit(const KeyEvent& key) {
  return isCharacter(key, 'q') || (key.hasCharacter && key.code == kEscapeCharacter);
}

}  // namespace

CallerShown readCallerPlace(const CallerSite& site, const CallerPlace& place) {
  CallerShown shown;
  const AreaSpec& spec = kAreaTable[place.area];
  const std::string& level = site.levels[place.level];
  shown.file = readCallerFile(site, spec, level, place.plain);
  shown.screen = typeToCaller(shown.file.bytes.value_or(""), place.rows);
  shown.status = callerStatusLine(level, spec, shown.file, shown.screen);
  return shown;
}

Frame callerFrame(const CallerShown& shown) {
  Frame frame;
  const std::size_t rows = shown.screen.rows.size();
  for (std::size_t r = 0; r < rows; ++r) frame.rows[r] = shown.screen.rows[r];
  ScreenRow& status = frame.rows[rows];
  for (std::size_t c = 0; c < status.size(); ++c) {
    const char ch = c < shown.status.size() ? shown.status[c] : ' ';
    status[c] = Cell{static_cast<unsigned char>(ch), 0, 7};
  }
  frame.rowCount = static_cast<int>(rows) + 1;
  frame.cursorRow = shown.screen.cursorRow;
  frame.cursorCol = shown.screen.cursorCol;
  return frame;
}

CallerKeyEffect applyCallerKey(CallerPlace& place, const KeyEvent& key, std::size_t levelCount) {
  if (isQuit(key)) return CallerKeyEffect::kQuit;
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

void runCallerView(TerminalDevice& device, const CallerSite& site, CallerPlace place) {
  CallerShown shown = readCallerPlace(site, place);
  SizedView view;
  bool bell = false;
  std::vector<KeyEvent> keys;
  for (;;) {
    const std::string need = "pwview --caller needs 80 x " + std::to_string(place.rows + 1);
    const bool tooSmall = presentSized(device, view, callerFrame(shown), kScreenWidth,
                                       place.rows + 1, need, {}, bell);
    bell = false;
    if (device.outputFailed) return;
    keys.clear();
    const DeviceWait wait = readKeys(device, keys, -1);
    if (wait == DeviceWait::kInterrupted) {
      forgetTerminalSize(view);
      continue;
    }
    if (wait == DeviceWait::kEnded && keys.empty()) return;
    bool reread = false;
    for (const KeyEvent& key : keys) {
      const int rowsBefore = place.rows;
      const CallerKeyEffect effect = tooSmall && !isQuit(key)
                                         ? CallerKeyEffect::kRefused  // typed blind: nothing acts
                                         : applyCallerKey(place, key, site.levels.size());
      if (effect == CallerKeyEffect::kQuit) return;
      if (effect == CallerKeyEffect::kRefused) bell = true;
      if (effect == CallerKeyEffect::kMoved) reread = true;
      if (place.rows != rowsBefore) device.redrawWhole();  // the status line moves
    }
    if (reread) shown = readCallerPlace(site, place);
    if (wait == DeviceWait::kEnded) return;
  }
}

}  // namespace pw
