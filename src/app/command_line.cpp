// Parsing the command line: options in the host's usual forms, area lists.
#include "app/command_line.h"

#include <algorithm>
#include <optional>

#include "codec/ascii_text.h"
#include "platform/command_forms.h"

namespace pw {

namespace {

// Turns the arguments into one CommandLine in a single pass from left to right, and holds the
// usage text. The pass ends early at the first error, which becomes a fresh kUsageError result,
// and at a help or version option, so whatever follows those is not looked at. Area lists go
// through parseAreas, which hands back its complaint as text for the caller to wrap.
constexpr std::string_view kAllAreas = "all";

// The areas of a comma list, in the table's order; nothing when a word is not an area.
std::optional<std::vector<MenuArea>> parseAreas(std::string_view list, std::string& problem) {
  // One flag per area, indexed by the area's enum value, which must therefore stay below the
  // table's size. Flags make a repeated word harmless: "files,main,files" sets two.
  std::array<bool, kAreaTable.size()> wanted{};
  std::size_t start = 0;
  for (;;) {
    // A trailing comma leaves start at the list's end, where substr still yields an empty word, so
    // "main," is seen as two words, the second empty.
    const std::size_t comma = list.find(',', start);
    std::string_view word = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Blanks around a word, as in "main, files", are not part of it.
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
    // The loop goes on after "all", so the words behind it are still checked.
    if (equalIgnoringAsciiCase(word, kAllAreas)) {
      wanted.fill(true);
    } else {
      // An area's word is its name, in any case.
      const AreaSpec* found = findAreaByName(word);
      if (found == nullptr) {
        // Appended, not added to a literal: g++ 12 warns falsely about that at -O3.
        problem = word.empty() ? std::string("an empty area in \"").append(list).append("\"")
                               : std::string("\"").append(word).append("\" is not an area");
        return std::nullopt;
      }
      wanted[static_cast<std::size_t>(found->area)] = true;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::vector<MenuArea> areas;
  for (const AreaSpec& spec : kAreaTable) {
    if (wanted[static_cast<std::size_t>(spec.area)]) areas.push_back(spec.area);
  }
  return areas;
}

std::vector<MenuArea> allAreas() {
  std::vector<MenuArea> areas;
  for (const AreaSpec& spec : kAreaTable) areas.push_back(spec.area);
  return areas;
}

// Starts from a new CommandLine, so a config path or areas parsed before the error are not passed
// on.
CommandLine usageError(std::string problem) {
  CommandLine line;
  line.mode = CommandMode::kUsageError;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool haveConfig = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> joined;  // the value of --name=value
    if (arg.starts_with("--")) {
      // The first equals sign splits, so "--config=a=b" gives the value "a=b". The name alone
      // stays in arg for the comparisons below.
      if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
        joined = arg.substr(equals + 1);
        arg = arg.substr(0, equals);
      }
    }
    // The option's value: joined to it, or the next argument.
    const auto takeValue = [&]() -> std::optional<std::string_view> {
      // A joined value wins even when empty: "--config=" does not reach for the next argument.
      if (joined) return joined;
      // Moves i on so that the loop skips the value; call this once per option, and only for one
      // that takes a value. A next argument beginning with a dash is taken too.
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    const bool isHelp = isHelpOption(arg);
    if (joined && (isHelp || arg == "--version")) {
      return usageError(std::string(arg) + " takes no value");
    }
    if (isHelp) {
      line.mode = CommandMode::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.mode = CommandMode::kVersion;
      return line;
    }
    if (arg == "--config") {
      const std::optional<std::string_view> value = takeValue();
      if (!value || value->empty()) return usageError("--config needs a file");
      if (haveConfig) return usageError("--config is given twice");
      line.configPath = std::string(*value);
      haveConfig = true;
    } else if (arg == "--make" || arg == "--check") {
      // The mode leaves kMenu at the first of these options, so this also refuses the same option
      // given twice.
      if (line.mode != CommandMode::kMenu) return usageError("--make and --check go alone");
      const bool make = arg == "--make";
      line.mode = make ? CommandMode::kMake : CommandMode::kCheck;
      std::optional<std::string_view> value;
      if (make) {
        value = takeValue();
        if (!value) return usageError("--make needs the areas to make");
      } else if (joined) {
        value = joined;
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        value = args[++i];  // --check's areas are optional
      }
      // Only --check without a value gets here empty-handed; "--check=" has a value, an empty one,
      // and goes to parseAreas.
      if (!value) {
        line.areas = allAreas();
      } else {
        std::string problem;
        std::optional<std::vector<MenuArea>> areas = parseAreas(*value, problem);
        if (!areas) return usageError(problem);
        line.areas = std::move(*areas);
      }
    } else if (arg.starts_with("-")) {
      // Quotes the argument as typed, since arg may have lost its "=value" part.
      return usageError("unknown option " + std::string(args[i]));
    } else {
      return usageError("unexpected argument " + std::string(arg));
    }
  }
  return line;
}

// The second usage line is indented to stand under the program name. kHelpUsageLine has to bring
// its own line end, because the --version line follows it directly.
std::string usageText(std::string_view program) {
  const std::string name(program);
  return "usage: " + name + " [--config FILE] [--make AREAS | --check [AREAS]]\n" + "       " +
         name +
         " --help | --version\n"
         "\n"
         "Without options: the menu, where an area is picked, confirmed and made.\n"
         "  --config FILE    read FILE instead of looking for PNLWRT.CFG in the current\n"
         "                   directory, then in the program's own directory\n"
         "  --make AREAS     make the display files of AREAS at once: no menu, no\n"
         "                   confirmation, no waiting (for nightly events)\n"
         "  --check [AREAS]  write nothing; tell all a run of AREAS (all areas when none\n"
         "                   are named) would: its warnings and every display file it\n"
         "                   would change or keep\n" +
         std::string(kHelpUsageLine) +
         "  --version        the name and version\n"
         "AREAS: a comma list of doors, main, message, files, sysop, or all.\n"
         "\n"
         "Exit status: 0 done (--check: a run would change nothing and warn of\n"
         "nothing); 1 a failure screen was shown; 2 done with warnings (--check: a run\n"
         "would change a file or warn); 3 some display files could not be written;\n"
         "64 a command line that cannot be followed; 130 Ctrl-C; 143 SIGTERM.\n"
         "Notes (a file no level makes, a text cut to its cell, ...) change no status.\n";
}

}  // namespace pw
