// The level list of DAILYLMT.DAT and the numeric value of level texts.
#include "bbsdata/level_list.h"

#include <array>
#include <cstdint>
#include <limits>

#include "bbsdata/cleaner.h"
#include "platform/file_system.h"

namespace pw {

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kMaxScale = 308;

// Powers of ten in extended precision, so that the scaling adds next to nothing to the
// rounding of the result to a double. Where long double has a 64-bit significand,
// 10^k is exact up to 10^27; beyond, the table's own error stays far below a double's
// last bit.
constexpr std::array<long double, kMaxScale + 1> kPowersOfTen = [] {
  std::array<long double, kMaxScale + 1> powers{};
  long double power = 1.0L;
  for (long double& p : powers) {
    p = power;
    power *= 10.0L;
  }
  return powers;
}();

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
int digitValue(char c) {
  return c - '0';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// levelValue's reading of `text`; `end` is set to where the number stops and `digits`
// to whether it holds a digit.
double scanLevel(std::string_view text, std::size_t& end, bool& digits) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t significand = 0;  // 18 digits always fit
  int significantDigits = 0;
  long long droppedBeforePoint = 0;
  long long significantAfterPoint = 0;
  bool seenPoint = false;
  bool seenDigit = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (seenPoint) break;
      seenPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    seenDigit = true;
    if (significantDigits < kSignificantDigits) {
      significand = significand * 10 + static_cast<std::uint64_t>(digitValue(c));
      ++significantDigits;
      if (seenPoint) ++significantAfterPoint;
    } else if (!seenPoint) {
      ++droppedBeforePoint;
    }
  }
  digits = seenDigit;
  end = i;
  if (!seenDigit) return 0.0;

  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    // Saturate: any exponent this large is out of range anyway.
    constexpr long long kExponentCap = 1000000000;
    for (; i < n && isDigit(text[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + digitValue(text[i]);
    }
    if (exponentNegative) exponent = -exponent;
  }
  end = i;

  long long scale = exponent + droppedBeforePoint - significantAfterPoint;
  if (scale > kMaxScale || scale < -kMaxScale) scale = 0;
  long double value = static_cast<long double>(significand);
  if (scale > 0) {
    value *= kPowersOfTen[static_cast<std::size_t>(scale)];
  } else if (scale < 0) {
    value /= kPowersOfTen[static_cast<std::size_t>(-scale)];
  }
  // Converting a long double beyond the double range is undefined. A value that rounds
  // past the largest double (from half its last place above it on) is infinity.
  constexpr long double kHalfLastPlaceOfLargest = 0x1p970L;  // the largest double's is 2^971
  constexpr long double kRoundsToInfinity =
      static_cast<long double>(std::numeric_limits<double>::max()) + kHalfLastPlaceOfLargest;
  const double result = value >= kRoundsToInfinity ? std::numeric_limits<double>::infinity()
                                                   : static_cast<double>(value);
  return negative ? -result : result;
}

}  // namespace

double levelValue(std::string_view text) {
  std::size_t end = 0;
  bool digits = false;
  return scanLevel(text, end, digits);
}

LevelReading readLevel(std::string_view text) {
  LevelReading reading;
  std::size_t end = 0;
  reading.value = scanLevel(text, end, reading.hasDigit);
  while (end < text.size() && isBlank(text[end])) ++end;
  reading.whole = reading.hasDigit && end == text.size();
  return reading;
}

std::string levelTextOf(std::string_view line) {
  return std::string(line.substr(0, line.find(',')));
}

LevelList readLevelList(FieldReader& reader, std::optional<std::size_t> knownLines) {
  LevelList list;
  // The first line is always read, so an empty file still gives one (empty) level.
  do {
    const std::string line = readLine(reader);
    // Lines end at a CR; an LF inside one was the line end of a Unix editor.
    if (line.find('\n') != std::string::npos) list.lfLineEnds = true;
    list.levels.push_back(levelTextOf(line));
  } while (list.levels.size() < kMaxLevels && !atEnd(reader));
  if (atEnd(reader)) return list;
  // A file of millions of lines: counting them again would cost a second pass.
  list.ignoredLines =
      knownLines && *knownLines > kMaxLevels ? *knownLines - kMaxLevels : skipLines(reader);
  return list;
}

Result<LevelList> readLevelFile(const Directory& dir, std::string_view name,
                                std::optional<std::size_t> knownLines) {
  Result<InputFile> file = openForReading(dir, name);
  if (!file) return file.error();
  FieldReader reader = makeCleaningFieldReader(*file);
  LevelList list = readLevelList(reader, knownLines);
  if (!reader.status) return reader.status.error();
  return list;
}

}  // namespace pw
