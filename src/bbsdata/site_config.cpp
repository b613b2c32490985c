// PNLWRT.CFG read into a SiteConfig, as editors save it; the checks of its lines are
// the caller's.
#include "bbsdata/site_config.h"

#include <optional>

#include "bbsdata/field_reader.h"
#include "bbsdata/text_encoding.h"
#include "codec/cp437.h"
#include "platform/file_system.h"

namespace pw {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr unsigned char kDelete = 0x7F;
// PNLWRT.CFG holds three short lines; anything past this is not configuration (twice
// as much when each character takes two bytes).
constexpr std::size_t kMaxConfigBytes = 6 * kMaxFieldBytes;

constexpr char kQuote = '"';

std::string withoutTrailingBlanks(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

// A path wholly in double quotes, as Explorer's "Copy as path" gives it, without them.
std::string withoutQuotes(std::string line) {
  if (line.size() >= 2 && line.front() == kQuote && line.back() == kQuote) {
    return line.substr(1, line.size() - 2);
  }
  return line;
}

// A path line as the program keeps paths, in UTF-8: Unicode text stays as it is; a
// line in code page 437 (a DOS editor's) is turned into UTF-8 on Windows, where names
// are Unicode, and stays the bytes of the name on POSIX.
std::string hostPath(std::string line, bool unicode) {
#ifdef _WIN32
  if (!unicode) return utf8FromCp437Name(line);
#else
  (void)unicode;
#endif
  return line;
}

}  // namespace

SiteConfig parseSiteConfig(std::string_view bytes) {
  SiteConfig config;
  std::string decoded;
  if (bytes.starts_with(kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
    config.unicodeText = true;
  } else if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    decoded = utf16ToUtf8(bytes.substr(kUtf16LeMark.size()), bytes.starts_with(kUtf16BeMark));
    bytes = decoded;
    config.unicodeText = true;
  }
  std::string lines[3];
  std::size_t pos = 0;
  for (std::string& line : lines) {
    std::size_t start = pos;
    while (pos < bytes.size() && bytes[pos] != kCr && bytes[pos] != kLf && bytes[pos] != kCtrlZ)
      ++pos;
    line.assign(bytes.substr(start, pos - start));
    if (pos < bytes.size() && bytes[pos] == kCr) {
      ++pos;
      if (pos < bytes.size() && bytes[pos] == kLf) ++pos;
    } else if (pos < bytes.size() && bytes[pos] == kLf) {
      ++pos;
    }
  }
  // A path line without a mark is Unicode text too when it is UTF-8 (Notepad saves so
  // by default); otherwise it is code page 437.
  const auto pathLine = [&config](std::string line) {
    line = withoutQuotes(withoutTrailingBlanks(std::move(line)));
    const bool unicode = config.unicodeText || isAscii(line) || decodeUtf8(line).has_value();
    return hostPath(std::move(line), unicode);
  };
  config.bbsPath = pathLine(std::move(lines[0]));
  config.displayPath = pathLine(std::move(lines[1]));
  config.bbsName = std::move(lines[2]);
  return config;
}

Result<SiteConfig> readSiteConfigFile(const std::string& path) {
  Result<FileBytes> read = readFileUpTo(path, kMaxConfigBytes);
  if (!read) return read.error();
  return parseSiteConfig(read->bytes);
}

DisplayName displayBbsName(std::string_view name, bool unicodeText) {
  DisplayName result;
  result.text = std::string(name);
  if (unicodeText || !isAscii(name)) {
    if (std::optional<std::u32string> codePoints = decodeUtf8(name)) {
      Cp437Text converted = unicodeToCp437Text(*codePoints);
      result.text = std::move(converted.text);
      result.unmapped = converted.unmapped;
    }
  }
  for (char& c : result.text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == kDelete) {
      c = ' ';
      ++result.controls;
    }
  }
  return result;
}

}  // namespace pw
