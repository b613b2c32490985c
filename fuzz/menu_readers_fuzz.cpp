// Fuzzes both menu definition readers and the level list on the same bytes. Checks
// the shape every caller relies on: the filler after the commands, the door list's
// keys, fixed entries and even length, the level list's bounds, and the places of the
// records, which the warnings name (lines from 1, in file order, one per record kept,
// at most one shift told).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/field_reader.h"
#include "bbsdata/level_list.h"
#include "bbsdata/menu_entry.h"
#include "bbsdata/menu_readers.h"
#include "bbsdata/record_checks.h"
#include "fuzz_check.h"

namespace {

// `records` counts only the entries read from the file, so callers leave out the filler and the
// fixed door entries, which have no place.
void checkPlaces(const pw::MenuRead& read, std::size_t records) {
  PW_FUZZ_CHECK(read.places.size() == records, "not one place for each record kept");
  for (std::size_t i = 0; i < read.places.size(); ++i) {
    PW_FUZZ_CHECK(read.places[i].line >= 1, "a record on line 0");
    // Equal line numbers pass, since two records may stand on one line; only a step backwards
    // fails.
    PW_FUZZ_CHECK(i == 0 || read.places[i].line >= read.places[i - 1].line,
                  "a record on a line before the one before it");
  }
  // Both kinds add to one count, so one warning of each kind in the same file fails just as two of
  // one kind do.
  std::size_t shifts = 0;
  for (const pw::RecordWarning& warning : pw::menuRecordWarnings("SFMAIN.MNU", read)) {
    if (warning.kind == pw::RecordWarningKind::kRecordInsideLine ||
        warning.kind == pw::RecordWarningKind::kBlankLineInMenu) {
      ++shifts;
    }
    PW_FUZZ_CHECK(!pw::recordWarningText(warning).empty(), "a warning without a text");
  }
  PW_FUZZ_CHECK(shifts <= 1, "a shift told twice in one file");
}

bool withinFieldLimit(const pw::MenuEntry& entry) {
  return entry.text.size() <= pw::kMaxFieldBytes && entry.level.size() <= pw::kMaxFieldBytes;
}

void checkCommands(std::string_view bytes) {
  pw::FieldReader reader = pw::makeFieldReader(bytes);
  const pw::MenuRead read = pw::parseCommandMenu(reader);
  const auto& entries = read.entries;
  // The lower bound of 2 holds for empty input too: one record and the filler. The size is checked
  // first because back() below needs an entry.
  PW_FUZZ_CHECK(entries.size() >= 2 && entries.size() <= pw::kMaxEntries,
                "command entries out of bounds");
  PW_FUZZ_CHECK(entries.back() == (pw::MenuEntry{std::string(pw::FILLER_MARK), "1", ""}),
                "the last command entry is not the filler");
  // A record may be ignored only once the list is full, the filler's place included.
  PW_FUZZ_CHECK(read.ignoredRecords == 0 || entries.size() == pw::kMaxEntries,
                "records ignored while places were free");
  checkPlaces(read, entries.size() - 1);
  for (const pw::MenuEntry& entry : entries) {
    PW_FUZZ_CHECK(entry.key.empty(), "a command entry with a key");
    PW_FUZZ_CHECK(withinFieldLimit(entry), "a command text over the field limit");
  }
}

void checkDoors(std::string_view bytes) {
  pw::FieldReader reader = pw::makeFieldReader(bytes);
  const pw::MenuRead read = pw::parseDoorMenu(reader);
  const auto& entries = read.entries;
  // One door gives 1 + 2 fixed entries + a filler = 4; 24 doors give 24 + 2 = 26, already even,
  // with no filler.
  PW_FUZZ_CHECK(entries.size() % 2 == 0 && entries.size() >= 4 && entries.size() <= 26,
                "door list length not even in 4..26");
  // Only the last entry is looked at, so a door whose own text equals the filler mark is not
  // mistaken for it.
  const bool filler = entries.back().text == pw::FILLER_MARK;
  // The size check above keeps this unsigned subtraction from wrapping: the least case is 4 - 2 -
  // 1 = 1.
  const std::size_t doors = entries.size() - 2 - (filler ? 1 : 0);
  PW_FUZZ_CHECK(doors >= 1 && doors <= pw::kMaxDoors, "door records out of bounds");
  PW_FUZZ_CHECK(filler == ((doors + 2) % 2 == 1), "filler present when the count was even");
  checkPlaces(read, doors);
  PW_FUZZ_CHECK(read.ignoredRecords == 0 || doors == pw::kMaxDoors,
                "door records ignored before the 24th");
  // Keys go by position among the records kept, so door i must have the character at i in
  // kDoorKeys.
  for (std::size_t i = 0; i < doors; ++i) {
    PW_FUZZ_CHECK(entries[i].key == pw::kDoorKeys.substr(i, 1), "a door with the wrong key");
    PW_FUZZ_CHECK(withinFieldLimit(entries[i]), "a door text over the field limit");
  }
  // The fixed entries follow the last door directly: with 3 doors they are at 3 and 4, and the
  // filler at 5.
  PW_FUZZ_CHECK(entries[doors] == (pw::MenuEntry{"Goodbye and Log Off", "1", "G"}),
                "the Goodbye entry is not where it belongs");
  PW_FUZZ_CHECK(entries[doors + 1] == (pw::MenuEntry{"Quit to Main Menu", "1", "Q"}),
                "the Quit entry is not where it belongs");
  if (filler) {
    PW_FUZZ_CHECK(entries.back() == (pw::MenuEntry{std::string(pw::FILLER_MARK), "1", ""}),
                  "the door filler is not a filler");
  }
}

void checkLevels(std::string_view bytes) {
  pw::FieldReader reader = pw::makeFieldReader(bytes);
  const pw::LevelList list = pw::readLevelList(reader);
  // Even input without a line must give one level, so callers can use the first without a test.
  PW_FUZZ_CHECK(!list.levels.empty() && list.levels.size() <= pw::kMaxLevels,
                "level count out of bounds");
  PW_FUZZ_CHECK(list.ignoredLines == 0 || list.levels.size() == pw::kMaxLevels,
                "lines ignored while places were free");
  for (const std::string& level : list.levels) {
    PW_FUZZ_CHECK(level.find(',') == std::string::npos, "a comma in a level text");
    PW_FUZZ_CHECK(level.find('\r') == std::string::npos, "a CR in a level text");
    PW_FUZZ_CHECK(level.size() <= pw::kMaxFieldBytes, "a level text over the field limit");
  }
}

}  // namespace

// No least size is asked for, so empty input reaches all three readers. Each check makes its own
// reader, because reading moves it on and each must start at the first byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkCommands(bytes);
  checkDoors(bytes);
  checkLevels(bytes);
  return 0;
}
