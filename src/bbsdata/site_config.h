// PNLWRT.CFG: the three lines that say where the BBS's files are and what it is called.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/fixed_names.h"
#include "platform/result.h"

namespace pw {

// The BBS name is cut to this many characters.
inline constexpr std::size_t kMaxBbsName = 50;

struct SiteConfig {
  std::string bbsPath;      // directory of DAILYLMT.DAT and the menu definition files
  std::string displayPath;  // directory of the display files
  std::string bbsName;      // the start of every menu title; start-up checks and cuts it
  // The file began with a Unicode mark (UTF-8 or UTF-16): the name is UTF-8. The paths
  // are the program's paths (UTF-8 where the text was) whether or not it did.
  bool unicodeText = false;
};

// The first three lines of PNLWRT.CFG. A UTF-8 mark is skipped; UTF-16 with its mark
// (either byte order) is read as text. Lines end in CR LF, a lone CR or a lone LF; the
// data ends at a Ctrl-Z; a missing line is empty. Blanks and tabs at the end of the two
// path lines are dropped (editors leave them), and then double quotes around the whole
// line; the name line is kept whole. Without a mark, a path line that is valid UTF-8 is
// read as UTF-8 too; any other is code page 437, which on Windows becomes UTF-8 (the
// program's paths there) and on POSIX, where names are bytes, stays as it is.
SiteConfig parseSiteConfig(std::string_view bytes);

// Reads the configuration file `path`. Fails when it is missing, is a directory or
// cannot be opened or read, with the path and the system's reason.
Result<SiteConfig> readSiteConfigFile(const std::string& path);

// The BBS name as it goes into the display files: code page 437, with no control
// bytes, and what had to change for that.
struct DisplayName {
  std::string text;
  std::size_t unmapped = 0;  // characters code page 437 lacks, each now '?'
  std::size_t controls = 0;  // control bytes (ESC, BEL, ...), each now a space
};

// `name` in code page 437: converted from UTF-8 when `unicodeText` or when it is valid
// UTF-8 that is not plain ASCII, otherwise taken as code page 437 already. Control
// bytes (0x00-0x1F, 0x7F) become spaces, as they would reach every caller's terminal.
// Not cut: the caller cuts the result to kMaxBbsName.
DisplayName displayBbsName(std::string_view name, bool unicodeText);

}  // namespace pw
