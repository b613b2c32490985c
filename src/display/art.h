// The sysop's own art above and below every level's menu of an area: the files found,
// cleaned for a caller's terminal, checked, and made ready for the display writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/notice.h"
#include "display/area_table.h"
#include "platform/file_system.h"

namespace pw {

// Art files larger than this are left out: a header is a logo, not a file area.
inline constexpr std::size_t kMaxArtBytes = 64 * 1024;

// The board-wide art, for every area that has no art of its own.
inline constexpr std::string_view kBoardHeaderName = "BBSTOP.ANS";
inline constexpr std::string_view kBoardFooterName = "BBSBOT.ANS";

enum class ArtPlace { kHeader, kFooter };

// The name of the area's own art file: <prefix>TOP.ANS or <prefix>BOT.ANS.
std::string areaArtName(const AreaSpec& spec, ArtPlace place);

// What a drawing program saved, cut to what a caller is to see.
struct CleanArt {
  // The bytes before the first Ctrl-Z (a record of the drawing program after it
  // dropped with it), every LF that follows no CR made CR LF, and one line end at the
  // very end dropped: the writer ends the art's last line itself.
  std::string bytes;
  bool hasSauce = false;    // a drawing program's record was found and dropped
  bool iceColours = false;  // that record asks for bright backgrounds instead of blinking
};

// Cleans the bytes of an art file. Never fails.
CleanArt cleanArt(std::string_view fileBytes);

// True when `bytes` hold a byte above 0x7F and are valid UTF-8 throughout: text saved by
// a modern editor, which a caller's code page 437 terminal garbles.
bool isUtf8Text(std::string_view bytes);

// The 1-based line of `bytes` on which byte `offset` stands.
std::size_t lineOfOffset(std::string_view bytes, std::size_t offset);

// One art file, ready for every level's files of an area.
struct ArtPiece {
  std::string fileName;  // as found in the display directory
  // The cleaned bytes, for the .CLR: the writer follows them with the reset colour and
  // a line end.
  std::string colour;
  // The rows a caller's terminal is left with (characters, blanks where the art moved
  // the cursor), joined by CR LF without one at the end (nor after a row of 80, which
  // the terminal's wrap ends), for the .BBS.
  std::string plain;
  // The rows it fills on a caller's screen; `plain` and a line end fill as many.
  std::size_t rows = 0;
  // Drawn rows below the cursor where the art leaves it (it moved the cursor back up):
  // the .CLR puts as many empty lines after it, so the menu never draws over the art.
  std::size_t rowsBelowCursor = 0;
};

// The art of one area; absent pieces change nothing.
struct AreaArt {
  std::optional<ArtPiece> header;
  std::optional<ArtPiece> footer;
};

// The art file `fileName` from its bytes, as a piece for `place`, with what a caller
// would meet told in `notes`. None when nothing of it is left to show.
std::optional<ArtPiece> makeArtPiece(std::string_view fileName, std::string_view fileBytes,
                                     ArtPlace place, Notices& notes);

// The area's art as found in `dir` (listed in `listing`), each file read once.
struct AreaArtRead {
  AreaArt art;
  Notices notes;
  // The latest time an art file used was last written (nanoseconds since 1970), when
  // one is used and its time could be asked.
  std::optional<std::int64_t> newestTime;
  std::string newestFile;  // the art file of that time
};

// Finds and reads the area's header and footer: its own files when there, else the
// board-wide ones; an absent file is no art. A file too large or unreadable is told in
// the notes and left out. Never fails.
AreaArtRead readAreaArt(const AreaSpec& spec, const Directory& dir,
                        const DirectoryListing& listing);

}  // namespace pw
