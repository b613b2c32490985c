// Fuzzes the reading of PNLWRT.CFG and the BBS name as the menus show it: Unicode marks,
// UTF-16 in either byte order, UTF-8, blanks at the ends of lines, Ctrl-Z. Checks that
// no line holds a line end or a Ctrl-Z, that the paths end in no blank, that text read
// from UTF-16 is well-formed UTF-8, that a file without a mark gives its first line
// byte for byte, and that the name as shown holds no control byte and one byte for
// each character it had.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/site_config.h"
#include "bbsdata/text_encoding.h"
#include "fuzz_check.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr std::string_view kLineEnds("\r\n\x1a", 3);  // CR, LF and Ctrl-Z end a line

bool holdsLineEnd(std::string_view text) {
  return text.find_first_of(kLineEnds) != std::string_view::npos;
}

bool endsInBlank(std::string_view text) {
  return !text.empty() && (text.back() == ' ' || text.back() == '\t');
}

bool startsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pw::SiteConfig config = pw::parseSiteConfig(bytes);
  const std::string_view lines[] = {config.bbsPath, config.displayPath, config.bbsName};
  for (std::string_view line : lines) {
    PW_FUZZ_CHECK(!holdsLineEnd(line), "a line holds a CR, LF or Ctrl-Z");
  }
  PW_FUZZ_CHECK(!endsInBlank(config.bbsPath) && !endsInBlank(config.displayPath),
                "a path ends in a blank");

  const bool utf8Mark = startsWith(bytes, "\xef\xbb\xbf");
  const bool utf16Mark = startsWith(bytes, "\xff\xfe") || startsWith(bytes, "\xfe\xff");
  PW_FUZZ_CHECK(config.unicodeText == (utf8Mark || utf16Mark), "a mark not told, or one made up");
  if (utf16Mark) {
    for (std::string_view line : lines) {
      PW_FUZZ_CHECK(pw::decodeUtf8(line).has_value(), "UTF-16 read as malformed UTF-8");
    }
  }
  if (!config.unicodeText) {
    // The first line: the bytes up to the first line end or Ctrl-Z, blanks cut off.
    std::string first(bytes.substr(0, bytes.find_first_of(kLineEnds)));
    while (endsInBlank(first)) first.pop_back();
    PW_FUZZ_CHECK(config.bbsPath == first, "the first line is not the file's bytes");
  }

  const pw::DisplayName name = pw::displayBbsName(config.bbsName, config.unicodeText);
  for (char c : name.text) {
    const auto byte = static_cast<unsigned char>(c);
    PW_FUZZ_CHECK(byte >= kFirstPrintable && byte != kDelete,
                  "the name as shown holds a control byte");
  }
  std::size_t characters = config.bbsName.size();
  if (config.unicodeText || !pw::isAscii(config.bbsName)) {
    if (const auto codePoints = pw::decodeUtf8(config.bbsName)) characters = codePoints->size();
  }
  PW_FUZZ_CHECK(name.text.size() == characters, "the name as shown is not a byte a character");
  PW_FUZZ_CHECK(name.controls + name.unmapped <= characters, "more changes than characters");
  return 0;
}
