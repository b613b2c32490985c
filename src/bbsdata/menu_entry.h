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

// What a menu definition reader gives its caller.
struct MenuRead {
  std::vector<MenuEntry> entries;
  std::size_t records = 0;         // records in the file: those kept and those ignored
  std::size_t ignoredRecords = 0;  // records past the list's capacity, not kept
};

}  // namespace pw
