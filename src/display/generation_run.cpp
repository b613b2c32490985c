// One area's generation run: the menu definition file, the totals, then both display
// files of every level, each step and each failure shown on the console.
#include "display/generation_run.h"

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/file_system.h"
#include "bbsdata/menu_readers.h"
#include "display/display_writer.h"
#include "display/rows.h"

namespace pw {
namespace {

// A count as the totals lines show it: a space, the digits, a space.
std::string consoleCount(std::size_t count) {
  std::string text = " ";
  text += std::to_string(count);
  text += ' ';
  return text;
}

// Its result is the run's exit status: runGeneration returns it as it comes, so the run ends here
// with 1 and no display file of the area is written. The header is drawn again first, since the
// "Reading ..." line still stands unfinished when this is called.
int menuFileFailure(Console& console, int& confirmed, std::string_view message) {
  drawHeader(console, confirmed);
  printLine(console, "");
  printLine(console, "");
  printLine(console, message);
  printLine(console, kCheckConfigLine);
  return 1;
}

}  // namespace

std::string cleaningWarning(std::string_view file, const FsError& failure) {
  if (failure.fileReplaced) {
    return std::string(file) + " was cleaned, but not yet safely on disk: " +
           failure.reason;
  }
  return std::string(file) + " could not be cleaned and was left as it was: " + failure.reason;
}

std::optional<int> runGeneration(Console& console, int& confirmed, const AreaSpec& spec,
                                 const GenerationInput& input) {
  drawHeader(console, confirmed);
  printLine(console, "");
  const std::string sourceFile(spec.sourceFile);
  const std::string path = findFile(input.bbsPath, sourceFile);
  // This is settled before anything is read, so that a wrong path gets its own message and not the
  // one for a file that could not be read.
  if (!isFile(path)) {
    printLine(console, "");
    printLine(console, "Your " + sourceFile + " file wasn't found in the path you specified.");
    printLine(console, kCheckConfigLine);
    return 1;
  }

  printText(console, "Reading " + sourceFile + " file.");
  showConsole(console);  // the line stands unfinished while the file is cleaned and read
  // The door reader takes the BBS directory and the command reader the path found above. For
  // Doors, `path` serves just for the check that the file is there.
  MenuRead read = spec.isDoorArea ? readDoorMenu(input.bbsPath) : readCommandMenu(path);
  if (read.readFailure) {
    return menuFileFailure(console, confirmed,
                           "Your " + sourceFile + " file could not be read: " +
                               read.readFailure->reason);
  }
  printLine(console, " - Okay!");
  // A failed cleaning is a warning, unlike a failed read: the entries that were read are used all
  // the same and the run goes on.
  if (read.cleanFailure) {
    printLine(console, cleaningWarning(sourceFile, *read.cleanFailure));
  }

  printText(console, "Total Security Levels: ");
  printLine(console, consoleCount(input.levels.levels.size()));
  printText(console, spec.totalsLabel);
  // Counts the list as read, before the filter of any level, so it can be higher than the number
  // of entries a menu shows.
  printLine(console, consoleCount(read.entries.size()));
  if (read.ignoredRecords > 0) {
    const std::string kept = spec.isDoorArea ? std::to_string(kMaxDoors) + " doors"
                                             : std::to_string(kMaxEntries - 1) + " commands";
    printLine(console, "Only the first " + kept + " of " + sourceFile + " are used; " +
                           std::to_string(read.ignoredRecords) + " more records were ignored.");
  }

  const std::string progress = "Now making " + std::string(spec.progressLabel) +
                               " for security level: ";
  // Listed once: a missing display file is then looked up without a directory read.
  std::vector<std::string> displayNames = listDirectory(input.displayPath);
  // Levels do not depend on each other: the rows are built anew for each from the same entries,
  // and a level that fails is reported before the loop goes on to the next.
  for (const std::string& level : input.levels.levels) {
    std::vector<DisplayRow> rows = spec.isDoorArea
                                       ? buildDoorRows(read.entries, level)
                                       : buildCommandRows(read.entries, level, spec);
    printLine(console, progress + level);
    DisplayWriteResult written =
        writeDisplayFiles(spec, input.displayPath, level, input.menuTitle, rows, &displayNames);
    // Both reports can follow one write. Neither changes the exit status, so a run in which
    // display files could not be written still ends like a successful one.
    if (written.levelUnusable) {
      printLine(console, "Security level \"" + level +
                             "\" cannot be used in a file name; its menus were not written.");
    }
    for (const FsError& failure : written.failures)
      printLine(console, "Could not write " + std::string(fileNameOf(failure.path)) + ": " + failure.reason);
  }

  printLine(console, "");
  printLine(console, "Press any key to continue.....");
  // An empty result lets the caller go on, while 0 tells it to stop without an error, so the two
  // must not be merged.
  if (!waitKey(console)) return 0;
  return std::nullopt;
}

}  // namespace pw
