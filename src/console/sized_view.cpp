// The sized view: the size notice and the redraw after a resize, written once.
#include "console/sized_view.h"

namespace pw {
namespace {

constexpr std::string_view kBell = "\a";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void forgetTerminalSize(SizedView& view) {
  // -1 differs from a real size and from 0 (unknown), so the comparison in `presentSized` sees a
  // change.
  view.columns = view.lines = -1;
}

bool tooSmallFor(TerminalSize size, int columns, int lines) {
  // A size with either part 0 is not too small, so the frame is still drawn.
  return size.columns > 0 && size.lines > 0 && (size.columns < columns || size.lines < lines);
}

std::vector<std::string> sizeNotice(std::string_view need, TerminalSize size,
                                    std::string_view advice) {
  const auto width = static_cast<std::size_t>(size.columns > 0 ? size.columns : kScreenWidth);
  std::vector<std::string> lines(1, std::string(need) + "; this terminal is " +
                                        std::to_string(size.columns) + " x " +
                                        std::to_string(size.lines) + ".");
  // The first line is cut, not wrapped; only the advice is broken into lines.
  if (lines[0].size() > width) lines[0].resize(width);
  std::string line;
  std::size_t start = 0;
  while (start < advice.size()) {
    std::size_t end = advice.find(' ', start);
    if (end == std::string_view::npos) end = advice.size();
    const std::string_view word = advice.substr(start, end - start);
    // The 1 is the joining blank. With width 12, "larger, or" (10) and "r;" would need 13, so "r;"
    // starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    // The rest of a word longer than the width is dropped.
    line += word.substr(0, width);
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool presentSized(TerminalDevice& device, SizedView& view, const Frame& frame, int columns,
                  int lines, std::string_view need, std::string_view advice, bool bell) {
  const TerminalSize size = deviceSize(device);
  if (size.columns != view.columns || size.lines != view.lines) {
    // Terminals move or drop text on a resize: draw everything again.
    view.columns = size.columns;
    view.lines = size.lines;
    device.redrawWhole();
    // Makes the notice branch draw again even when its text is unchanged.
    view.noticeShown = false;
  }
  if (!tooSmallFor(size, columns, lines)) {
    // The notice stands where the frame belongs, so drawing only differences would not do.
    if (view.noticeShown) device.redrawWhole();
    view.noticeShown = false;
    presentFrame(device, frame, bell);
  } else if (std::vector<std::string> notice = sizeNotice(need, size, advice);
             !view.noticeShown || notice != view.notice) {
    presentNotice(device, notice[0], bell);
    // The first line went out through `presentNotice`; each further one starts with its own line
    // end.
    for (std::size_t i = 1; i < notice.size(); ++i) {
      writeDevice(device, std::string(kLineEnd) + notice[i]);
    }
    view.noticeShown = true;
    view.notice = std::move(notice);
  } else if (bell) {
    // The same notice already stands, so only the bell goes out.
    writeDevice(device, kBell);
  }
  return view.noticeShown;
}

}  // namespace pw
