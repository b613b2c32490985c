// The caller's screen at a terminal: where the view stands (level, area, file form,
// height), the frame of the caller's rows and the status line, what each key does, and
// the loop that shows it until q or Esc.
#pragma once

#include <cstddef>
#include <string>

#include "codec/caller_terminal.h"
#include "codec/cells.h"
#include "codec/key_event.h"
#include "platform/terminal_device.h"
#include "viewer/caller_view.h"

namespace pw {

// Where the caller view stands: which level, area and file form, at what height.
struct CallerPlace {
  std::size_t level = 0;
  std::size_t area = 0;  // in the area table
  bool plain = false;
  int rows = kCallerRows;
  bool ice = false;  // blink shown as a bright background
};

// What the view shows of its place: the file, the caller's screen and the status line.
struct CallerShown {
  CallerFile file;
  CallerScreen screen;
  std::string status;
};

// Reads the place's file and types it on a caller's terminal of the place's rows.
CallerShown readCallerPlace(const CallerSite& site, const CallerPlace& place);

// The caller's rows, then with `withStatus` the status line in the header's black on
// grey; the cursor where the BBS would go on writing.
Frame callerFrame(const CallerShown& shown, bool withStatus);

// What the size notice tells the sysop to do when the terminal cannot show `rows` rows.
std::string callerSizeAdvice(int rows);

enum class CallerKeyEffect {
  kQuit,    // q, Q or Esc
  kMoved,   // the place changed: read it again
  kRefused  // nothing to do for this key (or the end of a list): the bell
};

// What `key` does to `place` with `levelCount` levels: arrows step through the areas
// (left, right) and the levels (up, down), stopping at the ends; p switches between the
// .CLR and the .BBS; r between 24 and 25 rows.
CallerKeyEffect applyCallerKey(CallerPlace& place, const KeyEvent& key, std::size_t levelCount);

// Shows the caller's screen on `device` until q or Esc (or the input ends), starting at
// `place`: with its status line under it when the terminal has a row more than the
// caller's, else alone; on a terminal too small for it the size notice, while every key
// still acts (r back to 24 rows).
void runCallerView(TerminalDevice& device, const CallerSite& site, CallerPlace place);

}  // namespace pw
