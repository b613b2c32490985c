// A row that changed under what the log already has of it goes on a line of its own, so
// the log never loses text that was shown, even when the program wrote over it.
#include "console/text_log.h"

#include <algorithm>
#include <string_view>

#include "codec/cp437.h"

namespace pw {

namespace {

constexpr char kFormFeed = '\f';
constexpr unsigned char kDelete = 0x7F;

std::string_view lineEnd(LogForm form) {
  return form == LogForm::kCp437CrLf ? "\r\n" : "\n";
}

// Appends the text of `row` that the log does not have yet, and a line end when
// `endLine`.
void appendRowRest(TextLog& log, std::string& out, const ScreenRow& row, bool endLine) {
  const std::string text = rowLogText(row, log.form);
  if (log.separatorDue) {
    out.push_back(kFormFeed);
    out += lineEnd(log.form);
    log.separatorDue = false;
  }
  if (text.compare(0, log.partial.size(), log.partial) == 0) {
    out.append(text, log.partial.size());
  } else {
    out += lineEnd(log.form);
    out += text;
  }
  if (endLine) {
    out += lineEnd(log.form);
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

std::string rowLogText(const ScreenRow& row, LogForm form) {
  std::size_t end = row.size();
  while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0)) --end;
  std::string out;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char ch = row[i].ch;
    if (form == LogForm::kUtf8Lf) {
      appendCp437Utf8(out, ch);
    } else if (ch == 0) {
      out.push_back(' ');
    } else {
      out.push_back(ch < 0x20 || ch == kDelete ? '?' : static_cast<char>(ch));
    }
  }
  return out;
}

}  // namespace pw
