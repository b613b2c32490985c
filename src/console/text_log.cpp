// A row that changed under what the log already has of it goes on a line of its own, so
// the log never loses text that was shown, even when the program wrote over it.
#include "console/text_log.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"

namespace pw {

namespace {

constexpr std::string_view kSeparator = "\f\n";

// Appends the text of `row` that the log does not have yet, and a line end when
// `endLine`.
void appendRowRest(TextLog& log, std::string& out, const ScreenRow& row, bool endLine) {
  const std::string text = rowLogText(row);
  if (log.separatorDue) {
    out += kSeparator;
    log.separatorDue = false;
  }
  if (text.compare(0, log.partial.size(), log.partial) == 0) {
    out.append(text, log.partial.size());
  } else {
    out.push_back('\n');
    out += text;
  }
  if (endLine) {
    out.push_back('\n');
    log.partial.clear();
  } else {
    log.partial = text;
  }
  log.screenHasLines = true;
}

}  // namespace

std::string takeLogText(TextLog& log, const Screen& screen, LogFlush flush) {
  std::string out;
  for (const ScreenRow& row : log.scrolledOff) {
    if (log.row > 0) {
      --log.row;  // already in the log
    } else {
      appendRowRest(log, out, row, true);
    }
  }
  log.scrolledOff.clear();
  const auto rowAt = [&screen](int r) -> const ScreenRow& {
    return screen.rows[static_cast<std::size_t>(r)];
  };
  if (flush == LogFlush::kToCursor && log.dirty) {
    for (; log.row < screen.cursorRow; ++log.row) appendRowRest(log, out, rowAt(log.row), true);
    appendRowRest(log, out, rowAt(log.row), false);
    log.dirty = false;
  } else if (flush == LogFlush::kWhole) {
    if (log.dirty || !log.partial.empty()) {
      int last = kScreenHeight - 1;
      while (last >= 0 && isBlankRow(rowAt(last))) --last;
      if (!log.partial.empty()) last = std::max(last, log.row);
      for (int r = log.row; r <= last; ++r) appendRowRest(log, out, rowAt(r), true);
    }
    log.row = 0;
    log.partial.clear();
    log.dirty = false;
    if (log.screenHasLines) log.separatorDue = true;
    log.screenHasLines = false;
  }
  return out;
}

std::string rowLogText(const ScreenRow& row) {
  std::size_t end = row.size();
  while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0)) --end;
  std::string out;
  for (std::size_t i = 0; i < end; ++i) appendCp437Utf8(out, row[i].ch);
  return out;
}

}  // namespace pw
