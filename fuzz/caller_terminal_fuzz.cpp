// Fuzzes the caller's terminal, any bytes a hand-made .CLR may hold, at 1 to 25 rows,
// with and without iCE colours. Checks that the screen has the rows asked for, the
// cursor on it, every cell a PC colour, the rows kept above it bounded; that the bytes
// typed in two pieces leave what they leave typed whole; and, on the input with every
// control byte but CR and LF made a letter, that the rows are the model's: a terminal
// of unlimited height that wraps at the 80th column, of which the last rows are shown.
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
constexpr unsigned char kMaxColour = 15;
constexpr unsigned char kMaxPlainBg = 7;
constexpr unsigned char kIceBit = 0x80;  // of the first byte: iCE colours
constexpr std::size_t kKeep = 3;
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

void checkScreen(const pw::CallerScreen& screen, int rows, bool ice) {
  PW_FUZZ_CHECK(screen.rows.size() == static_cast<std::size_t>(rows), "not the rows asked for");
  PW_FUZZ_CHECK(screen.cursorRow >= 0 && screen.cursorRow < rows, "the cursor off the screen");
  PW_FUZZ_CHECK(screen.cursorCol >= 0 && screen.cursorCol < pw::kScreenWidth,
                "the cursor past the 80th column");
  PW_FUZZ_CHECK(screen.scrolledOff.size() <= kKeep, "more rows kept than asked for");
  PW_FUZZ_CHECK(screen.scrolledOff.size() <= screen.scrolledAway, "kept rows that never went");
  for (const pw::ScreenRow& row : screen.rows) {
    for (const pw::Cell& cell : row) {
      PW_FUZZ_CHECK(cell.fg <= kMaxColour && cell.bg <= (ice ? kMaxColour : kMaxPlainBg),
                    "a cell without a PC colour");
      PW_FUZZ_CHECK(!(ice && cell.blink), "a blinking cell with iCE colours");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + (data[0] & ~kIceBit) % pw::kScreenHeight;
  const bool ice = (data[0] & kIceBit) != 0;
  const pw::CallerTerminalOptions options{ice, kKeep};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const pw::CallerScreen whole = pw::typeToCaller(bytes, rows, options);
  checkScreen(whole, rows, ice);

  pw::CallerTerminal pieces = pw::startCallerTerminal(rows, options);
  const std::size_t cut = bytes.empty() ? 0 : data[1] % bytes.size();
  pw::typeToTerminal(pieces, bytes.substr(0, cut));
  pw::typeToTerminal(pieces, bytes.substr(cut));
  const pw::CallerScreen split = pw::callerScreen(pieces);
  PW_FUZZ_CHECK(split.rows == whole.rows && split.scrolledOff == whole.scrolledOff &&
                    split.cursorRow == whole.cursorRow && split.cursorCol == whole.cursorCol,
                "two pieces leave another screen than the whole");
  PW_FUZZ_CHECK(pieces.unhandled.size() <= pw::kMaxUnhandledNames, "too many names");

  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = (byte < kFirstPrintable || byte == kEscape) && c != '\r' && c != '\n';
    text += control ? 'x' : c;
  }
  const pw::CallerScreen screen = pw::typeToCaller(text, rows, options);
  checkScreen(screen, rows, ice);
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
