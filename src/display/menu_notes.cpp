// The notes on cut texts and on keys that clash at several levels.
#include "display/menu_notes.h"

#include "bbsdata/level_list.h"
#include "bbsdata/record_checks.h"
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

}  // namespace pw
