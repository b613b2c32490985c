// The notes on cut texts and on keys that clash at several levels.
#include "display/menu_notes.h"

#include <algorithm>
#include <map>
#include <tuple>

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

// Orders clashes by area, key and commands (the commands compared, not their place).
struct SameClash {
  using Key = std::tuple<std::string_view, char, const std::vector<std::string>*>;
  bool operator()(const Key& a, const Key& b) const {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
    return *std::get<2>(a) < *std::get<2>(b);
  }
};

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
  // Looked up, not searched: a menu whose commands share a key gives every level a clash.
  std::map<std::tuple<std::string_view, char, const std::vector<std::string>*>, std::size_t,
           SameClash>
      place;
  for (const KeyClash& clash : clashes) {
    const auto [found, first] =
        place.emplace(std::tuple(clash.areaName, clash.key, &clash.commands), shared.size());
    if (first) {
      SharedKeyClash& added = shared.emplace_back();
      added.areaName = clash.areaName;
      added.key = clash.key;
      added.commands = clash.commands;
    }
    shared[found->second].levels.push_back(clash.level);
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

std::size_t menuHeight(const AreaSpec& spec, std::size_t writtenRows) {
  // The lead line, the empty lines that make up ten rows, four frame and shade lines
  // above the rows and three below, Doors' closing line; then the cursor's row.
  constexpr std::size_t kFixedLines = 8;
  constexpr std::size_t kMinRows = 10;
  return kFixedLines + std::max(writtenRows, kMinRows) + (spec.isDoorArea ? 1 : 0) + 1;
}

std::optional<Notice> tallMenuNotice(const AreaSpec& spec, std::string_view colourName,
                                     const std::string& level, std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, const AreaArt& art) {
  // A menu of the program's own lines alone is as high as its lines and the row the
  // cursor is left on: it need not be drawn to know it. Art, or a byte below 32 in a row
  // (which may move the cursor), is drawn as a caller's terminal would.
  bool plainRows = true;
  for (const DisplayRow& row : rows) {
    for (const char c : row) plainRows = plainRows && static_cast<unsigned char>(c) >= 0x20;
  }
  std::optional<TallFileNote> tall;
  if (!art.header && !art.footer && plainRows) {
    const std::size_t height = menuHeight(spec, writtenRowCount(spec, rows));
    const auto screenRows = static_cast<std::size_t>(kCallerRows);
    if (height > screenRows) {
      tall = TallFileNote{std::string(colourName), height, kCallerRows, height - screenRows};
    }
  } else {
    tall = tallFileNote(colourName, renderDisplayFile(spec, menuTitle, rows, true, art));
  }
  if (!tall) return std::nullopt;
  return areaNotice(spec, NoticeKind::kTallMenu, std::string(colourName), level, noteText(*tall));
}

}  // namespace pw
