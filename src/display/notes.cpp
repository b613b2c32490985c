// The notes on tall display files and clashing keys, worked out from the bytes and the
// rows the writer gives.
#include "display/notes.h"

#include <array>

#include "codec/ascii_text.h"
#include "display/area_menu.h"
#include "display/display_writer.h"
#include "display/rows.h"

namespace pw {
namespace {

// Starts at "two", so the word for a count is at index count - 2.
constexpr std::array<std::string_view, 9> kCountWords = {"two",   "three", "four", "five", "six",
                                                         "seven", "eight", "nine", "ten"};

// Words for two to ten, digits for the rest: 2 takes index 0, 10 takes index 8, and 11 gives "11".
std::string countWord(std::size_t count) {
  if (count >= 2 && count - 2 < kCountWords.size()) return std::string(kCountWords[count - 2]);
  return std::to_string(count);
}

// Compares ASCII ranges directly, so the locale has no say and bytes above 127 are not keys,
// whether char is signed or not.
bool isKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Drops trailing spaces only; a text that is empty or all spaces gives an empty string.
std::string trimmedRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The text a caller sees of an entry: a command's text as far as its cell keeps it; a
// door's key in parentheses before its text.
std::string shownText(const MenuEntry& entry, const AreaSpec& spec) {
  // Cut first, trimmed after: a cut that falls just behind a space would otherwise leave that
  // space at the end of the quoted text.
  const std::string_view cut =
      std::string_view(entry.text).substr(0, static_cast<std::size_t>(spec.cellTextWidth));
  if (spec.isDoorArea) return "(" + entry.key + ") " + trimmedRight(cut);
  return trimmedRight(cut);
}

}  // namespace

// Types the bytes to a caller's screen of `screenRows` rows and looks at what scrolled off the
// top. A file that just fills the screen gets no note. With 25 rows left on the screen and 3
// scrolled away, the height is 28.
std::optional<TallFileNote> tallFileNote(std::string_view fileName, std::string_view bytes,
                                         int screenRows) {
  const CallerScreen screen = typeToCaller(bytes, screenRows);
  if (screen.scrolledAway == 0) return std::nullopt;
  TallFileNote note;
  note.fileName = std::string(fileName);
  note.screenRows = static_cast<int>(screen.rows.size());
  note.scrolledAway = screen.scrolledAway;
  note.height = screen.scrolledAway + screen.rows.size();
  return note;
}

// Plays the whole file through the terminal, then names what the terminal recorded as unhandled,
// in the order it holds them. The number of names picks the singular or plural wording.
std::optional<std::string> unhandledSequencesNote(std::string_view fileName,
                                                  std::string_view bytes) {
  CallerTerminal terminal = startCallerTerminal(kCallerRows);
  typeToTerminal(terminal, bytes);
  if (terminal.unhandled.empty()) return std::nullopt;
  std::string names;
  for (const std::string& name : terminal.unhandled) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return std::string(fileName) +
         (terminal.unhandled.size() == 1
              ? " holds an escape sequence the preview draws as nothing: "
              : " holds escape sequences the preview draws as nothing: ") +
         names + ".";
}

// A height of 28 on 25 rows reads "is 28 rows high: a caller's 80 x 25 screen shows its last 25;
// the top 3 scroll away."
std::string noteText(const TallFileNote& note) {
  const std::string rows = std::to_string(note.screenRows);
  return note.fileName + " is " + std::to_string(note.height) + " rows high: a caller's 80 x " +
         rows + " screen shows its last " + rows + "; " +
         (note.scrolledAway == 1
              ? std::string("the top row scrolls away.")
              : "the top " + std::to_string(note.scrolledAway) + " scroll away.");
}

// Takes the first single letter or digit in parentheses, so "(M)essage (A)reas" gives M, while
// "(12) (b)ack" passes over the two digits and gives B. Upper case makes "(m)" and "(M)" the same
// key.
std::optional<char> commandKey(std::string_view shownText) {
  // Written as i + 2 < size because size() - 2 would wrap round for texts shorter than two
  // characters.
  for (std::size_t i = 0; i + 2 < shownText.size(); ++i) {
    if (shownText[i] == '(' && isKeyCharacter(shownText[i + 1]) && shownText[i + 2] == ')') {
      return asciiUpper(shownText[i + 1]);
    }
  }
  return std::nullopt;
}

// Works in two passes: a cheap look for any repeated key in the whole file, then each level's own
// rows. Clashes come out level by level in the order of `levels`, and shareKeyClashes keeps that
// order in its lists of levels.
std::vector<KeyClash> findKeyClashes(const std::vector<MenuEntry>& entries,
                                     const std::vector<std::string>& levels, const AreaSpec& spec) {
  std::vector<KeyClash> clashes;
  // No level can meet a clash when no two commands of the file show the same key: the
  // rows of every level need not be built again then.
  std::array<bool, 256> keySeen{};
  // Ignores levels, so it may be true when no listed level sees both commands; the second pass
  // settles that. It must not miss a pair, so it reads keys from the same shownText as that pass.
  bool keyShared = false;
  for (const MenuEntry& entry : entries) {
    if (isBlankEntry(entry)) continue;
    if (const std::optional<char> key = commandKey(shownText(entry, spec))) {
      bool& seen = keySeen[static_cast<unsigned char>(*key)];
      keyShared = keyShared || seen;
      seen = true;
    }
  }
  if (!keyShared) return clashes;
  for (const std::string& level : levels) {
    const std::vector<RowSources> sources = rowSources(entries, level, spec);
    const std::vector<DisplayRow> rows = buildLevelRows(spec, entries, level);
    // The built rows serve only to find how many are written; commands in rows beyond that count
    // are not shown and cannot clash.
    const std::size_t written = writtenRowCount(spec, rows);
    // Every key shown, with the texts that show it, keys in order of first sight.
    std::vector<KeyClash> keys;
    for (std::size_t r = 0; r < written && r < sources.size(); ++r) {
      // Left before right, row by row, so the commands of a clash are listed in reading order.
      for (std::size_t place : {sources[r].left, sources[r].right}) {
        // The kNoEntry test has to come first, as that value is no index into `entries`.
        if (place == kNoEntry || isBlankEntry(entries[place])) continue;
        const std::string text = shownText(entries[place], spec);
        const std::optional<char> key = commandKey(text);
        if (!key) continue;
        // Points into `keys`, which may move when it grows; it is therefore looked up afresh for
        // each command and used before the next one is added.
        KeyClash* same = nullptr;
        for (KeyClash& k : keys) {
          if (k.key == *key) same = &k;
        }
        if (same == nullptr) {
          same = &keys.emplace_back();
          same->level = level;
          same->areaName = spec.areaName;
          same->key = *key;
        }
        same->commands.push_back(text);
      }
    }
    for (KeyClash& k : keys) {
      // A key shown by a single command is no clash and is dropped with `keys` at the end of the
      // level.
      if (k.commands.size() >= 2) clashes.push_back(std::move(k));
    }
  }
  return clashes;
}

// The note on a SharedKeyClash reuses this text and cuts off "Level <level> sees " by its length,
// so a change to that opening must be made there as well.
std::string noteText(const KeyClash& clash) {
  std::string out = "Level " + clash.level + " sees " + countWord(clash.commands.size()) + " " +
                    std::string(clash.areaName) + " commands with the key " +
                    std::string(1, clash.key) + ": ";
  for (std::size_t i = 0; i < clash.commands.size(); ++i) {
    // Two commands are joined by " and " alone; three read as "a", "b" and "c", with the comma
    // only before those that are not last.
    if (i > 0) out += i + 1 == clash.commands.size() ? " and " : ", ";
    out += "\"" + clash.commands[i] + "\"";
  }
  return out + ".";
}

}  // namespace pw
