// Fuzzes the key decoder: any bytes a terminal or a pipe sends, in UTF-8 or byte by
// byte. Checks that every byte given is taken once the input is final, that a decoded
// key takes at least one byte and never more than it was given, that a key waits for
// more only where it may still grow, and that bytes arriving in pieces give the keys
// they give all at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/key_decode.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const std::size_t piece = 1 + data[0] / 2;  // the bytes a read brings, 1 to 128
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  for (std::size_t at = 0; at < bytes.size();) {
    const std::string_view rest = bytes.substr(at);
    const pw::DecodedKey waiting = pw::decodeKey(rest, utf8, false);
    PW_FUZZ_CHECK(waiting.needsMore == (waiting.length == 0), "waits and takes bytes at once");
    PW_FUZZ_CHECK(waiting.length <= rest.size(), "took more bytes than it was given");
    const pw::DecodedKey final = pw::decodeKey(rest, utf8, true);
    PW_FUZZ_CHECK(!final.needsMore, "waits for more when no more can come");
    PW_FUZZ_CHECK(final.length >= 1 && final.length <= rest.size(), "a final key takes no byte");
    if (!waiting.needsMore) {
      PW_FUZZ_CHECK(waiting.length == final.length && waiting.key == final.key,
                    "a whole key decoded otherwise when the input is final");
    }
    at += final.length;
  }

  std::string whole(bytes);
  std::vector<pw::KeyEvent> wholeKeys;
  pw::takeKeys(whole, wholeKeys, utf8, true);
  PW_FUZZ_CHECK(whole.empty(), "a byte given was not taken");
  PW_FUZZ_CHECK(wholeKeys.size() <= bytes.size(), "more keys than bytes");
  if (!utf8 && bytes.find('\x1b') == std::string_view::npos) {
    PW_FUZZ_CHECK(wholeKeys.size() == bytes.size(), "a byte without Escape is not one key");
  }

  std::string pending;
  std::vector<pw::KeyEvent> pieceKeys;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    pending += bytes.substr(at, piece);
    pw::takeKeys(pending, pieceKeys, utf8, false);
  }
  pw::takeKeys(pending, pieceKeys, utf8, true);
  PW_FUZZ_CHECK(pending.empty(), "a byte given in pieces was not taken");
  PW_FUZZ_CHECK(pieceKeys == wholeKeys, "bytes in pieces give other keys than all at once");
  return 0;
}
