// Fuzzes the file view over the caller's terminal, any bytes a hand-made .CLR may hold.
// Checks that the screen never holds more lines than the viewer keeps, that every cell
// has a PC colour, that the report of what was left out is empty exactly when nothing
// was; and, on the input with its control bytes made letters, that the cells are the
// bytes line by line (an independent model), whatever colour strings stand between them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "viewer/screen_file.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kMaxFg = 15;
constexpr unsigned char kMaxBg = 7;
constexpr std::string_view kColourStrings[] = {"\x1b[0m",        "\x1b[1;33;44m", "\x1b[0;30;46m",
                                               "\x1b[22;39;49m", "\x1b[5m",       "\x1b[m"};

constexpr std::size_t kWidth = static_cast<std::size_t>(pw::kScreenWidth);
constexpr std::size_t kRows = static_cast<std::size_t>(pw::kCallerRows);

// The rows the view shows for `text`, which holds no control byte but CR and LF: a
// terminal without a bottom that wraps at the 80th column, of which the last 24 rows
// are the screen and at most kMaxViewLines rows are kept, without the last rows that
// hold only blanks.
std::vector<std::string> modelLines(std::string_view text) {
  std::vector<std::string> rows(1, std::string(kWidth, ' '));
  std::size_t col = 0;
  for (char c : text) {
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      rows.emplace_back(kWidth, ' ');
    } else {
      rows.back()[col] = c;
      if (++col == kWidth) {
        col = 0;
        rows.emplace_back(kWidth, ' ');
      }
    }
  }
  if (rows.size() < kRows) rows.resize(kRows, std::string(kWidth, ' '));
  if (rows.size() > pw::kMaxViewLines) rows.erase(rows.begin(), rows.end() - pw::kMaxViewLines);
  while (!rows.empty() && rows.back() == std::string(kWidth, ' ')) rows.pop_back();
  return rows;
}

std::vector<std::string> shownLines(const pw::ViewedScreen& screen) {
  std::vector<std::string> lines;
  for (const pw::ScreenRow& row : screen.lines) {
    std::string line;
    for (const pw::Cell& cell : row) line += static_cast<char>(cell.ch);
    lines.push_back(line);
  }
  return lines;
}

void checkScreen(const pw::ViewedScreen& screen, bool truncated) {
  PW_FUZZ_CHECK(screen.lines.size() <= pw::kMaxViewLines, "more lines than the viewer keeps");
  for (const pw::ScreenRow& row : screen.lines) {
    for (const pw::Cell& cell : row) {
      PW_FUZZ_CHECK(cell.fg <= kMaxFg && cell.bg <= kMaxBg, "a cell without a PC colour");
    }
  }
  PW_FUZZ_CHECK(
      screen.firstKept <= screen.lines.size() && screen.lines.size() - screen.firstKept <= kRows,
      "the caller's screen not at the end of the picture");
  PW_FUZZ_CHECK(screen.problems.cutBytes == truncated, "the cut at the byte limit not told");
  PW_FUZZ_CHECK(pw::problemReport(screen.problems).empty() == !screen.problems.any(),
                "the report disagrees with what was left out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool truncated = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  checkScreen(pw::parseDisplayFile(bytes, truncated), truncated);

  // The same bytes with every control byte but CR and LF made a letter, then with a
  // colour string before each byte whose top bit is set.
  std::string text;
  std::string coloured;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = (byte < kFirstPrintable && c != '\r' && c != '\n') || byte == kDelete;
    if ((byte & 0x80) != 0) coloured += kColourStrings[byte % std::size(kColourStrings)];
    text += control ? 'x' : c;
    coloured += control ? 'x' : c;
  }
  const std::vector<std::string> expected = modelLines(text);
  for (const std::string& form : {text, coloured}) {
    const pw::ViewedScreen screen = pw::parseDisplayFile(form, false);
    checkScreen(screen, false);
    std::vector<std::string> shown = shownLines(screen);
    // Blanks on a colour are shown: past the model's rows only such rows may follow.
    PW_FUZZ_CHECK(shown.size() >= expected.size(), "rows of the file left out");
    for (std::size_t r = expected.size(); r < shown.size(); ++r) {
      PW_FUZZ_CHECK(shown[r] == std::string(kWidth, ' '), "a row that is not the file's");
    }
    shown.resize(expected.size());
    PW_FUZZ_CHECK(shown == expected, "the cells are not the file's characters");
    PW_FUZZ_CHECK(screen.problems.unhandled.empty(), "a colour string told as a problem");
  }
  return 0;
}
