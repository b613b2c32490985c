// Fuzzes the reading of PNLWRT.CFG and the BBS name as the menus show it: Unicode marks,
// UTF-16 in either byte order, UTF-8, blanks at the ends of lines, quotes, Ctrl-Z.
// Checks that no line holds a line end or a Ctrl-Z, that text read from UTF-16 is
// well-formed UTF-8, that the first path is the file's first line with its blanks and
// quotes taken off, and that the name as shown holds no control byte and one byte for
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

  const bool utf8Mark = startsWith(bytes, "\xef\xbb\xbf");
  const bool utf16Mark = startsWith(bytes, "\xff\xfe") || startsWith(bytes, "\xfe\xff");
  PW_FUZZ_CHECK(config.unicodeText == (utf8Mark || utf16Mark), "a mark not told, or one made up");
  if (utf16Mark) {
    for (std::string_view line : lines) {
      PW_FUZZ_CHECK(pw::decodeUtf8(line).has_value(), "UTF-16 read as malformed UTF-8");
    }
  }
  // The first line: the text up to the first line end or Ctrl-Z, blanks cut off its end,
  // then the double quotes around all of it (what is between them is kept as it is).
  std::string text(bytes);
  if (utf8Mark) text = bytes.substr(3);
  if (utf16Mark) text = pw::utf16ToUtf8(bytes.substr(2), bytes[0] == '\xfe');
  std::string first = text.substr(0, text.find_first_of(kLineEnds));
  while (endsInBlank(first)) first.pop_back();
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"') {
    first = first.substr(1, first.size() - 2);
  }
  PW_FUZZ_CHECK(config.bbsPath == first, "the first line is not the file's text");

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
