// The sized view: the size notice and the redraw after a resize, written once.
#include "console/sized_view.h"

namespace pw {
namespace {

constexpr std::string_view kBell = "\a";

}  // namespace

void forgetTerminalSize(SizedView& view) {
  view.columns = view.lines = -1;
}

bool tooSmallFor(TerminalSize size, int columns, int lines) {
  return size.columns > 0 && size.lines > 0 && (size.columns < columns || size.lines < lines);
}

std::string sizeNotice(std::string_view need, TerminalSize size, std::string_view advice) {
  std::string text = std::string(need) + "; this terminal is " + std::to_string(size.columns) +
                     " x " + std::to_string(size.lines) + ".";
  if (!advice.empty()) {
    text += ' ';
    text += advice;
  }
  if (text.size() > static_cast<std::size_t>(size.columns)) {
    text.resize(static_cast<std::size_t>(size.columns));
  }
  return text;
}

bool presentSized(TerminalDevice& device, SizedView& view, const Frame& frame, int columns,
                  int lines, std::string_view need, std::string_view advice, bool bell) {
  const TerminalSize size = deviceSize(device);
  if (size.columns != view.columns || size.lines != view.lines) {
    // Terminals move or drop text on a resize: draw everything again.
    view.columns = size.columns;
    view.lines = size.lines;
    device.redrawWhole();
    view.noticeShown = false;
  }
  if (!tooSmallFor(size, columns, lines)) {
    if (view.noticeShown) device.redrawWhole();
    view.noticeShown = false;
    presentFrame(device, frame, bell);
  } else if (!view.noticeShown) {
    presentNotice(device, sizeNotice(need, size, advice), bell);
    view.noticeShown = true;
  } else if (bell) {
    writeDevice(device, kBell);
  }
  return view.noticeShown;
}

}  // namespace pw
