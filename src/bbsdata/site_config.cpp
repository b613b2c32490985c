// PNLWRT.CFG read into a SiteConfig; the checks of its lines are the caller's.
#include "bbsdata/site_config.h"

#include "bbsdata/field_reader.h"
#include "platform/file_system.h"

namespace pw {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// PNLWRT.CFG holds three short lines; anything past this is not configuration.
constexpr std::size_t kMaxConfigBytes = 3 * kMaxFieldBytes;

}  // namespace

SiteConfig parseSiteConfig(std::string_view bytes) {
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
  return SiteConfig{lines[0], lines[1], lines[2]};
}

Result<SiteConfig> readSiteConfig(const std::string& workDir) {
  Result<FileBytes> read = readFileUpTo(findFile(workDir, kConfigFileName), kMaxConfigBytes);
  if (!read) return read.error();
  return parseSiteConfig(read->bytes);
}

}  // namespace pw
