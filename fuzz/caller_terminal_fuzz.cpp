// Fuzzes the caller's terminal, any bytes a hand-made .CLR may hold, at 1 to 25 rows.
// Checks that the screen has the rows asked for, the cursor on it, every cell a PC
// colour; and, on the input with every control byte but CR and LF made a letter, that
// the rows are the model's: a terminal of unlimited height that wraps at the 80th
// column, of which the last rows are shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/caller_terminal.h"
#include "fuzz_check.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kMaxFg = 15;
constexpr unsigned char kMaxBg = 7;
constexpr std::size_t kWidth = static_cast<std::size_t>(pw::kScreenWidth);

// Every row the text fills on a terminal without a bottom, the cursor's included.
std::vector<std::string> modelRows(std::string_view text) {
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
  return rows;
}

void checkScreen(const pw::CallerScreen& screen, int rows) {
  PW_FUZZ_CHECK(screen.rows.size() == static_cast<std::size_t>(rows), "not the rows asked for");
  PW_FUZZ_CHECK(screen.cursorRow >= 0 && screen.cursorRow < rows, "the cursor off the screen");
  PW_FUZZ_CHECK(screen.cursorCol >= 0 && screen.cursorCol < pw::kScreenWidth,
                "the cursor past the 80th column");
  for (const pw::ScreenRow& row : screen.rows) {
    for (const pw::Cell& cell : row) {
      PW_FUZZ_CHECK(cell.fg <= kMaxFg && cell.bg <= kMaxBg, "a cell without a PC colour");
      PW_FUZZ_CHECK(cell.ch >= kFirstPrintable, "a control byte drawn");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int rows = 1 + data[0] % pw::kScreenHeight;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  checkScreen(pw::typeToCaller(bytes, rows), rows);

  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = (byte < kFirstPrintable || byte == kEscape) && c != '\r' && c != '\n';
    text += control ? 'x' : c;
  }
  const pw::CallerScreen screen = pw::typeToCaller(text, rows);
  checkScreen(screen, rows);
  const std::vector<std::string> model = modelRows(text);
  const std::size_t shown = static_cast<std::size_t>(rows);
  const std::size_t gone = model.size() > shown ? model.size() - shown : 0;
  PW_FUZZ_CHECK(screen.scrolledAway == gone, "the rows that scroll away miscounted");
  for (std::size_t r = 0; r < shown; ++r) {
    std::string line;
    for (const pw::Cell& cell : screen.rows[r]) line += static_cast<char>(cell.ch);
    const std::string want = gone + r < model.size() ? model[gone + r] : std::string(kWidth, ' ');
    PW_FUZZ_CHECK(line == want, "a row is not the model's");
  }
  return 0;
}
