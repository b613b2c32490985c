// What a caller at one security level sees of one area: the BBS read for it, the
// display file with its state, the status line under the caller's screen and the text
// of that screen for a file or a pipe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbsdata/site_loader.h"
#include "codec/caller_terminal.h"
#include "console/text_log.h"
#include "display/area_table.h"
#include "display/display_writer.h"
#include "display/notes.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// What the caller view needs of the BBS, read once.
struct CallerSite {
  Site site;  // its directories held while the view runs: every file is read through them
  std::string levelFile;  // DAILYLMT.DAT's path, for messages
};

// The BBS's one reading (loadSite), which writes nothing. Fails with the last thing
// tried when PNLWRT.CFG, its two directories, DAILYLMT.DAT or the BBS name cannot be
// read.
Result<CallerSite> loadCallerSite(const ConfigSource& source);

// The place of `level` in the list (its text exactly as DAILYLMT.DAT writes it), or
// none.
std::optional<std::size_t> findLevel(const CallerSite& site, const std::string& level);

// One level's display file of an area as the BBS would type it, and how it stands.
struct CallerFile {
  std::string name;                       // MAIN20.CLR, as found on disk
  std::optional<std::string> bytes;       // none when it is missing or cannot be read
  std::optional<Error> readError;         // why it could not be read (not when missing)
  std::optional<DisplayFileState> state;  // none when the menu file cannot be read
  std::string menuProblem;                // why the menu file could not be read, if so
  std::vector<KeyClash> clashes;          // of this level in this area
};

// Reads the level's .CLR (or .BBS when `plain`), the area's menu definition file and
// the file's state against what a run would write. Never fails: what could not be read
// is told in the result.
CallerFile readCallerFile(const CallerSite& site, const AreaSpec& spec, const std::string& level,
                          bool plain);

// The status line under the caller's screen, at most 80 columns: the level, the area,
// the file and its state, how many of its rows scroll away, the keys that clash, and
// the keys of the view when they fit; parts two blanks apart, or one when that is too
// long, and then cut with '>' in the 80th column.
std::string callerStatusLine(const std::string& level, const AreaSpec& spec, const CallerFile& file,
                             const CallerScreen& screen);

// The rows of `screen` as text in `form`, each without its blank cells at the end (any
// space, or with `ansi` a space on black), each ended by the form's line end; with
// `ansi` each row in its colours from reset ones, and reset at its end.
std::string callerText(const CallerScreen& screen, LogForm form, bool ansi);

}  // namespace pw
