// Fuzzes the reading of the sysop's art: the cleaning, the checks and the plain form of
// any bytes as a header or a footer. Checks that nothing from a Ctrl-Z on stays, that
// every LF has its CR, that the plain form holds no escape sequence, and that it fills
// on a caller's terminal exactly the rows the art is said to fill.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/notice.h"
#include "codec/caller_terminal.h"
#include "display/art.h"
#include "fuzz_check.h"

namespace {

bool everyLfHasItsCr(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const pw::ArtPlace place = (data[0] & 1) != 0 ? pw::ArtPlace::kFooter : pw::ArtPlace::kHeader;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const pw::CleanArt clean = pw::cleanArt(bytes);
  PW_FUZZ_CHECK(clean.bytes.find('\x1a') == std::string::npos, "a Ctrl-Z left in the art");
  PW_FUZZ_CHECK(everyLfHasItsCr(clean.bytes), "an LF without its CR");

  pw::Notices notes;
  const std::optional<pw::ArtPiece> piece = pw::makeArtPiece("FUZZ.ANS", bytes, place, notes);
  for (const pw::Notice& note : notes) {
    PW_FUZZ_CHECK(!pw::noticeText(note).empty(), "a note without its text");
  }
  if (!piece) return 0;
  PW_FUZZ_CHECK(piece->colour == clean.bytes, "the .CLR's art is not the cleaned art");
  PW_FUZZ_CHECK(piece->plain.find('\x1b') == std::string::npos, "an escape in the plain form");
  PW_FUZZ_CHECK(everyLfHasItsCr(piece->plain), "an LF without its CR in the plain form");
  PW_FUZZ_CHECK(piece->rowsBelowCursor <= piece->rows, "more rows below the cursor than rows");

  const std::string typed = piece->plain + "\r\n";
  pw::CallerTerminal terminal = pw::startCallerTerminal(pw::kCallerRows, {false, typed.size()});
  pw::typeToTerminal(terminal, typed);
  const pw::CallerScreen screen = pw::callerScreen(terminal);
  PW_FUZZ_CHECK(screen.scrolledAway + static_cast<std::size_t>(screen.cursorRow) == piece->rows,
                "the plain form fills other rows than the art");
  return 0;
}
