// The notes on cut texts and on keys that clash at several levels.
#include "display/menu_notes.h"

#include "bbsdata/level_list.h"
#include "bbsdata/record_checks.h"
#include "codec/caller_terminal.h"
#include "display/area_check.h"
#include "display/display_writer.h"
#include "display/rows.h"

namespace pw {
namespace {

constexpr std::size_t kWholeTextWidth = 60;

// "20", "20 and 50", "20, 50 and 100".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

std::vector<CutText> findCutTexts(std::string_view fileName, const MenuRead& menu,
                                  const std::vector<std::string>& levels, const AreaSpec& spec) {
  std::vector<CutText> cuts;
  const auto width = static_cast<std::size_t>(spec.cellTextWidth);
  // Only the file's records: the fixed entries and the filler fit their cells.
  for (std::size_t i = 0; i < menu.places.size() && i < menu.entries.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    if (entry.text.size() <= width || isBlankEntry(entry)) continue;
    const double required = levelValue(entry.level);
    bool seen = false;
    for (const std::string& level : levels) {
      if (levelValue(level) >= required) {
        seen = true;
        break;
      }
    }
    if (!seen) continue;
    cuts.push_back(CutText{std::string(fileName), menu.places[i].line, entry.text,
                           entry.text.substr(0, width)});
  }
  return cuts;
}

std::string noteText(const CutText& cut) {
  return cut.file + " line " + std::to_string(cut.line) + ": the text " +
         quotedText(cut.text, kWholeTextWidth) + " is longer than its cell and is shown as " +
         quotedText(cut.shown, kWholeTextWidth) + ".";
}

std::vector<SharedKeyClash> shareKeyClashes(const std::vector<KeyClash>& clashes) {
  std::vector<SharedKeyClash> shared;
  for (const KeyClash& clash : clashes) {
    SharedKeyClash* same = nullptr;
    for (SharedKeyClash& s : shared) {
      if (s.key == clash.key && s.commands == clash.commands && s.areaName == clash.areaName) {
        same = &s;
      }
    }
    if (same == nullptr) {
      same = &shared.emplace_back();
      same->areaName = clash.areaName;
      same->key = clash.key;
      same->commands = clash.commands;
    }
    same->levels.push_back(clash.level);
  }
  return shared;
}

std::string noteText(const SharedKeyClash& clash) {
  KeyClash one{clash.levels.empty() ? std::string() : clash.levels.front(), clash.areaName,
               clash.key, clash.commands};
  const std::string single = noteText(one);
  if (clash.levels.size() < 2) return single;
  // The same words, said of every level: "Levels 20 and 50 see ...".
  const std::string head = "Level " + one.level + " sees ";
  return "Levels " + listed(clash.levels) + " see " + single.substr(head.size());
}

Notices menuNotes(const AreaSpec& spec, std::string_view menuName, const MenuRead& menu,
                  const std::vector<std::string>& levels) {
  Notices notes;
  for (const SharedKeyClash& clash : shareKeyClashes(findKeyClashes(menu.entries, levels, spec))) {
    notes.push_back(areaNotice(spec, NoticeKind::kKeyClash, "",
                               clash.levels.empty() ? std::string() : clash.levels.front(),
                               noteText(clash)));
  }
  for (const CutText& cut : findCutTexts(menuName, menu, levels, spec)) {
    notes.push_back(areaNotice(spec, NoticeKind::kCutText, cut.file, "", noteText(cut)));
  }
  return notes;
}

std::optional<Notice> tallMenuNotice(const AreaSpec& spec, std::string_view colourName,
                                     const std::string& level, std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, const AreaArt& art) {
  // A menu of the program's own lines alone fills 9 + its rows (one more in Doors), the
  // row the cursor is left on counted: up to this many rows it fits any caller's screen,
  // and need not be drawn to know it. A byte below 32 in a row may move the cursor.
  constexpr auto kRowsThatAlwaysFit = static_cast<std::size_t>(kCallerRows - 11);
  bool plainRows = true;
  for (const DisplayRow& row : rows) {
    for (const char c : row) plainRows = plainRows && static_cast<unsigned char>(c) >= 0x20;
  }
  if (!art.header && !art.footer && plainRows &&
      writtenRowCount(spec, rows) <= kRowsThatAlwaysFit) {
    return std::nullopt;
  }
  const std::optional<TallFileNote> tall =
      tallFileNote(colourName, renderDisplayFile(spec, menuTitle, rows, true, art));
  if (!tall) return std::nullopt;
  return areaNotice(spec, NoticeKind::kTallMenu, std::string(colourName), level, noteText(*tall));
}

}  // namespace pw
