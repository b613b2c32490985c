// Fuzzes the row builders and the display file writer: an area, a menu title, a level
// and a menu definition file from the input, then both display files of that level.
// Checks that every row is 64 bytes, that both files have the same number of lines and
// the number the layout gives (the repeated-row rule included), and that the colour
// file without its colour strings is the plain file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/field_reader.h"
#include "bbsdata/menu_readers.h"
#include "display/area_menu.h"
#include "display/area_table.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kRowBytes = 2 * pw::kCellWidth;
constexpr std::size_t kMinFrameRows = 10;
constexpr std::size_t kColourBytes = 10;
constexpr char kEsc = '\x1b';

std::size_t countLineEnds(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2))
    ++count;
  return count;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// True for ESC "[" digit ";" digit digit ";" digit digit "m" at `at`.
bool isColourString(std::string_view text, std::size_t at) {
  if (at + kColourBytes > text.size()) return false;
  const std::string_view s = text.substr(at, kColourBytes);
  return s[0] == kEsc && s[1] == '[' && isDigit(s[2]) && s[3] == ';' && isDigit(s[4]) &&
         isDigit(s[5]) && s[6] == ';' && isDigit(s[7]) && isDigit(s[8]) && s[9] == 'm';
}

std::string withoutColour(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (isColourString(text, i)) {
      i += kColourBytes;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const pw::AreaSpec& spec = pw::kAreaTable[data[0] % pw::kAreaTable.size()];
  const std::size_t titleLength = std::min<std::size_t>(11 + data[1] % 53, size - 3);
  const std::size_t levelLength = std::min<std::size_t>(data[2] % 6, size - 3 - titleLength);
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string menuTitle(rest.substr(0, titleLength));
  rest.remove_prefix(titleLength);
  const std::string level(rest.substr(0, levelLength));
  rest.remove_prefix(levelLength);

  pw::FieldReader reader = pw::makeFieldReader(rest);
  const pw::MenuRead read = pw::parseAreaMenu(spec, reader);
  const std::vector<pw::DisplayRow> rows = pw::buildLevelRows(spec, read.entries, level);
  for (const pw::DisplayRow& row : rows)
    PW_FUZZ_CHECK(row.size() == kRowBytes, "a row not 64 bytes");

  // Rows written: all for Doors, else up to the first one that repeats the one before.
  std::size_t written = rows.size();
  // The target's own knowledge of the two forms, apart from the program's choice of them.
  const bool doors = spec.area == pw::MenuArea::Doors;
  if (!doors) {
    for (std::size_t k = 1; k < rows.size(); ++k) {
      if (rows[k] == rows[k - 1]) {
        written = k;
        break;
      }
    }
  }
  // Line ends that stand inside the texts are not lines of the layout.
  std::size_t inText = countLineEnds(menuTitle);
  for (std::size_t k = 0; k < written; ++k) inText += countLineEnds(rows[k]);
  const std::size_t blankLines = rows.size() < kMinFrameRows ? kMinFrameRows - rows.size() : 0;
  const std::size_t expectedLines = 8 + blankLines + written + (doors ? 1 : 0);

  const std::string colour = pw::renderDisplayFile(spec, menuTitle, rows, true);
  const std::string plain = pw::renderDisplayFile(spec, menuTitle, rows, false);
  PW_FUZZ_CHECK(countLineEnds(colour) - inText == expectedLines, "colour file line count");
  PW_FUZZ_CHECK(countLineEnds(plain) - inText == expectedLines, "plain file line count");
  PW_FUZZ_CHECK(colour.size() >= 2 && colour.substr(colour.size() - 2) == "\r\n" &&
                    plain.substr(plain.size() - 2) == "\r\n",
                "a file does not end with its line end");

  bool escInText = menuTitle.find(kEsc) != std::string::npos;
  for (const pw::DisplayRow& row : rows)
    escInText = escInText || row.find(kEsc) != std::string::npos;
  if (!escInText) {
    PW_FUZZ_CHECK(withoutColour(colour) == plain,
                  "colour file without colour is not the plain file");
  }
  return 0;
}
