// The command menu reader (records of five fields) and the door menu reader (records
// of two fields, keyed, with the two fixed entries).
#include "bbsdata/menu_readers.h"

#include "bbsdata/cleaner.h"
#include "platform/file_system.h"

namespace pw {

namespace {

constexpr std::size_t kCommandFields = 5;
constexpr std::size_t kDoorFields = 2;
constexpr std::size_t kMaxCommandRecords = kMaxEntries - 1;  // the filler takes the last place

MenuEntry fillerEntry() {
  return MenuEntry{std::string(FILLER_MARK), "1", ""};
}

// The level of a door's level field: what follows its first "=", or the whole field.
std::string doorLevelOf(const std::string& field) {
  const std::size_t equals = field.find('=');
  return equals == std::string::npos ? field : field.substr(equals + 1);
}

// Reads the `count` fields of one record into `fields` and says where the record stands.
RecordPlace readRecord(FieldReader& reader, std::string* fields, std::size_t count) {
  RecordPlace place;
  bool blankFirst = false;
  bool restEmpty = true;
  for (std::size_t i = 0; i < count; ++i) {
    fields[i] = readField(reader);
    if (i == 0) {
      place.line = reader.fieldLine;
      if (!reader.fieldBeganLine) place.start = RecordStart::kInsideLine;
      blankFirst = reader.fieldBeganLine && reader.fieldEndedLine && fields[0].empty();
    } else if (!fields[i].empty()) {
      restEmpty = false;
    }
  }
  // A blank last line reads as an empty record, which shows nothing: only a blank line
  // that takes the fields of the records after it is told.
  if (blankFirst && !restEmpty) place.start = RecordStart::kBlankLine;
  return place;
}

// Opens `name` in `dir` and parses it with `parse`; fails when it cannot be opened or read.
template <typename Parse>
Result<MenuRead> readMenuFile(const Directory& dir, std::string_view name, Parse parse,
                              bool cleaning) {
  Result<InputFile> file = openForReading(dir, name);
  if (!file) return file.error();
  FieldReader reader = cleaning ? makeCleaningFieldReader(*file) : makeFieldReader(*file);
  MenuRead read = parse(reader);
  if (!reader.status) return reader.status.error();
  return read;
}

}  // namespace

MenuRead parseCommandMenu(FieldReader& reader) {
  MenuRead read;
  const bool empty = atEnd(reader);
  // At least one record is read; a record cut short by the end of data keeps empty fields.
  do {
    std::string fields[kCommandFields];
    const RecordPlace place = readRecord(reader, fields, kCommandFields);
    if (read.entries.size() < kMaxCommandRecords) {
      read.entries.push_back(MenuEntry{std::move(fields[1]), std::move(fields[3]), ""});
      read.places.push_back(place);
    } else {
      ++read.ignoredRecords;
    }
  } while (!atEnd(reader));
  read.records = empty ? 0 : read.entries.size() + read.ignoredRecords;
  read.entries.push_back(fillerEntry());
  return read;
}

Result<MenuRead> readCommandMenu(const Directory& dir, std::string_view name) {
  return readMenuFile(dir, name, parseCommandMenu, false);
}

// Door n takes the n-th key, so the doors read may never outnumber the keys.
static_assert(kMaxDoors <= kDoorKeys.size(), "every door read needs a key of its own");

MenuRead parseDoorMenu(FieldReader& reader) {
  MenuRead read;
  const bool empty = atEnd(reader);
  do {
    std::string fields[kDoorFields];
    read.places.push_back(readRecord(reader, fields, kDoorFields));
    MenuEntry door;
    door.key = std::string(1, kDoorKeys[read.entries.size()]);
    door.text = std::move(fields[0]);
    door.level = doorLevelOf(fields[1]);
    read.entries.push_back(std::move(door));
  } while (read.entries.size() < kMaxDoors && !atEnd(reader));
  // Doors past the last key are not shown; count them so the run can say so.
  while (!atEnd(reader)) {
    readField(reader);
    readField(reader);
    ++read.ignoredRecords;
  }
  read.records = empty ? 0 : read.entries.size() + read.ignoredRecords;
  read.entries.push_back(MenuEntry{"Goodbye and Log Off", "1", "G"});
  read.entries.push_back(MenuEntry{"Quit to Main Menu", "1", "Q"});
  if (read.entries.size() % 2 != 0) read.entries.push_back(fillerEntry());
  return read;
}

Result<MenuRead> readDoorMenu(const Directory& dir, std::string_view name) {
  return readMenuFile(dir, name, parseDoorMenu, true);
}

}  // namespace pw
