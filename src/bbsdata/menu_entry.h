// One command or door of a menu definition file, and the limits of an entry list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The one-byte text of the filler entry; it shows as a blank cell.
inline constexpr std::string_view FILLER_MARK = "\x84";

// Places of an entry list, the filler included: 599 records and the filler.
inline constexpr std::size_t kMaxEntries = 600;

// The most door records read from SFDOOR.MNU.
inline constexpr std::size_t kMaxDoors = 24;

// Hotkeys of the door records in order: A to Z without G and Q (theirs are the fixed entries).
inline constexpr std::string_view kDoorKeys = "ABCDEFHIJKLMNOPRSTUVWXYZ";

struct MenuEntry {
  std::string text;   // the label shown, byte for byte
  std::string level;  // the required security level, as text (compared by levelValue)
  std::string key;    // one-letter hotkey; Doors only, empty elsewhere and on the filler

  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// How a record of a menu definition file lines up with the lines of the file.
enum class RecordStart {
  kLine,        // at the start of a line (a record spread over whole lines included)
  kInsideLine,  // inside a line: a line before it held more or fewer fields than a record
  kBlankLine,   // on a blank line, and runs on into the records after it
};

// Where a record stands, for telling the sysop about it.
struct RecordPlace {
  std::size_t line = 0;  // the line its first field is on, from 1
  RecordStart start = RecordStart::kLine;
};

// What a menu definition reader gives its caller.
struct MenuRead {
  std::vector<MenuEntry> entries;
  std::vector<RecordPlace> places;  // one for each record kept: places[i] is entries[i]'s
  std::size_t records = 0;          // records in the file: those kept and those ignored
  std::size_t ignoredRecords = 0;   // records past the list's capacity, not kept
};

}  // namespace pw
