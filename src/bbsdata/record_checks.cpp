// The checks of the records the readers read, and the lines that tell what they found.
#include "bbsdata/record_checks.h"

#include <charconv>
#include <set>

#include "bbsdata/level_list.h"
#include "codec/ascii_text.h"

namespace pw {
namespace {

// Both widths count the characters between the quotation marks, with the "..." of a cut text
// included; the marks themselves come on top.
constexpr std::size_t kTextWidth = 40;
constexpr std::size_t kLevelWidth = 20;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kCaretOffset = 0x40;  // ^@ is 0x00, ^[ is 0x1B

bool isControl(char c) {
  // Where char is signed, a code page 437 byte such as 0x84 is negative and would pass for a
  // control below 0x20. The cast keeps the upper half printable.
  const auto byte = static_cast<unsigned char>(c);
  return byte < kFirstPrintable || byte == kDelete;
}

bool hasControl(std::string_view text) {
  for (const char c : text) {
    if (isControl(c)) return true;
  }
  return false;
}

// A level's value as a sysop writes it: "2", "2.5", "-1".
std::string valueText(double value) {
  // Negative zero compares equal to 0, so this assignment replaces it with plain zero; to_chars
  // would write its sign.
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same number: 2
  // gives "2" and 2.5 gives "2.5". No double needs more than 24 characters that way, so 32 are
  // enough and the error code is not looked at. It writes no closing null, hence the string made
  // from two pointers.
  const std::to_chars_result done = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, done.ptr);
}

// The warning on a command's level, if it is not a number as written.
void checkLevel(std::string_view fileName, const MenuEntry& entry, std::size_t line,
                std::vector<RecordWarning>& out) {
  // A command without a text shows nothing, whatever its level (a blank last line).
  if (entry.text.empty()) return;
  const LevelReading reading = readLevel(entry.level);
  // A number that runs to the end of the field is accepted whatever its value, be it "-1" or
  // "1E1".
  if (reading.whole) return;
  // A digit decides the kind: "2S5" has one and is told with its value 2, while "abc" has none and
  // is told as 0. The level is kept both as written and as read, since the message shows both.
  out.push_back(RecordWarning{
      reading.hasDigit ? RecordWarningKind::kLevelNotWhole : RecordWarningKind::kLevelNoNumber,
      std::string(fileName), line, entry.text, entry.level, reading.value});
}

}  // namespace

// Control bytes are expanded before the cut, so `width` limits what is shown and not the bytes
// read: ten ESC bytes already fill 20 characters.
std::string visibleText(std::string_view text, std::size_t width) {
  std::string shown;
  for (const char c : text) {
    if (!isControl(c)) {
      shown += c;
    } else {
      shown += '^';
      // Adding 0x40 turns 0x1B into "[" and 0x07 into "G". It would take 0x7F to 0xBF, so that
      // byte gets its customary "?" by hand.
      shown += c == static_cast<char>(kDelete) ? '?' : static_cast<char>(c + kCaretOffset);
    }
  }
  return shortened(shown, width);
}

// Appended piece by piece: g++ 12's release build takes `"\"" + text` for an
// overlapping copy.
std::string quotedText(std::string_view text, std::size_t width) {
  std::string out = "\"";
  out += visibleText(text, width);
  out += '"';
  return out;
}

std::vector<RecordWarning> menuRecordWarnings(std::string_view fileName, const MenuRead& read) {
  std::vector<RecordWarning> warnings;
  // Stays true to the end of the file, even when later records fall in line again, so a file gets
  // one shift warning at most.
  bool shiftTold = false;
  // Entry i belongs to place i; stopping at the shorter of the two lists keeps both lookups in
  // range.
  for (std::size_t i = 0; i < read.places.size() && i < read.entries.size(); ++i) {
    const RecordPlace& place = read.places[i];
    const MenuEntry& entry = read.entries[i];
    if (place.start != RecordStart::kLine) {
      // Its fields are someone else's: only the first such record is told, as a shift.
      if (shiftTold) continue;
      shiftTold = true;
      warnings.push_back(RecordWarning{
          place.start == RecordStart::kInsideLine ? RecordWarningKind::kRecordInsideLine
                                                  : RecordWarningKind::kBlankLineInMenu,
          std::string(fileName), place.line, entry.text, entry.level, 0});
      continue;
    }
    // A record that starts a line is checked even after an earlier shift, because its fields are
    // its own again. The level goes first, so a record with both troubles gives its level warning
    // before the one on control bytes.
    checkLevel(fileName, entry, place.line, warnings);
    if (hasControl(entry.text)) {
      warnings.push_back(RecordWarning{RecordWarningKind::kControlBytes, std::string(fileName),
                                       place.line, entry.text, entry.level, 0});
    }
  }
  return warnings;
}

std::vector<RecordWarning> levelListWarnings(std::string_view fileName,
                                             const std::vector<std::string>& levels) {
  std::vector<RecordWarning> warnings;
  // Holds views into `levels`, which stays unchanged while this runs, so no text is copied.
  std::set<std::string_view> told;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    // Texts are compared as written: "10" and " 10" are two levels here. A repeated text is
    // skipped, which leaves the warning at its first line.
    if (level.empty() || !told.insert(level).second) continue;
    const LevelReading reading = readLevel(level);
    if (reading.whole) continue;
    warnings.push_back(RecordWarning{reading.hasDigit ? RecordWarningKind::kListLevelNotWhole
                                                      : RecordWarningKind::kListLevelNoNumber,
                                     std::string(fileName), i + 1, "", level, reading.value});
  }
  return warnings;
}

std::string recordWarningText(const RecordWarning& warning) {
  const std::string where = warning.file + " line " + std::to_string(warning.line) + ": ";
  const std::string value = valueText(warning.value);
  // The tail shared by the two shift warnings; it starts with a comma because it continues their
  // sentence. An empty text is told in words, as a pair of bare quotation marks would say little.
  const std::string shifted =
      ", so from here on the records are read out of place; the first " +
      (warning.text.empty() ? std::string("shows no text.")
                            : "shows " + quotedText(warning.text, kTextWidth) + ".");
  // There is no default case, so a compiler that checks switches over enums can point out a new
  // kind that has no line yet.
  switch (warning.kind) {
    case RecordWarningKind::kLevelNotWhole:
      return where + "the level of " + quotedText(warning.text, kTextWidth) + " is " +
             quotedText(warning.level, kLevelWidth) + ", read as " + value +
             ": every caller of level " + value + " and above sees it.";
    case RecordWarningKind::kLevelNoNumber:
      return where + "the level of " + quotedText(warning.text, kTextWidth) + " is " +
             quotedText(warning.level, kLevelWidth) + ", read as 0: every caller sees it.";
    case RecordWarningKind::kRecordInsideLine:
      return where + "a record begins inside the line (a line holds too many or too few fields)" +
             shifted;
    case RecordWarningKind::kBlankLineInMenu:
      return where + "a blank line stands between records" + shifted;
    case RecordWarningKind::kControlBytes:
      return where + "the text " + quotedText(warning.text, kTextWidth) +
             " holds control bytes, which go to the caller's terminal as they are: they act "
             "there and move the frame's right edge.";
    // Here the level is the caller's and not a command's, so it reaches downwards: commands of
    // that level and below are shown, where a command's level admits callers of that level and
    // above.
    case RecordWarningKind::kListLevelNotWhole:
      return where + "the level " + quotedText(warning.level, kLevelWidth) + " is read as " +
             value + ": its menus show the commands of level " + value + " and below.";
    case RecordWarningKind::kListLevelNoNumber:
      return where + "the level " + quotedText(warning.level, kLevelWidth) +
             " is read as 0: its menus show only the commands of level 0 and below.";
  }
  // Reached only by a value that none of the cases names.
  return {};
}

}  // namespace pw
