// Fuzzes the cleaner's streaming step. The data is cleaned whole and in chunks cut
// where the input says; both must agree, and the cleaned bytes hold no CR after a CR
// and no Ctrl-Z, and are the input up to its first Ctrl-Z with only CRs taken out; the
// lines tallied on the way are the lines readLine reads from the cleaned bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/cleaner.h"
#include "bbsdata/field_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::size_t cut = data[0];  // chunk length, 1 to 256
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  pw::CrCleanState whole;
  std::string cleaned;
  pw::cleanChunk(whole, bytes, cleaned);

  pw::CrCleanState chunked;
  std::string pieces;
  for (std::size_t at = 0; at < bytes.size(); at += cut + 1) {
    std::string chunk;
    pw::cleanChunk(chunked, bytes.substr(at, cut + 1), chunk);
    pieces += chunk;
  }
  PW_FUZZ_CHECK(pieces == cleaned, "cleaning in chunks differs from cleaning whole");
  PW_FUZZ_CHECK(cleaned.find("\r\r") == std::string::npos, "a CR after a CR");
  PW_FUZZ_CHECK(cleaned.find(pw::kCtrlZ) == std::string::npos, "a Ctrl-Z in the cleaned bytes");

  // Only CRs are dropped: with every CR removed, both sides are the same bytes.
  const std::string_view kept = bytes.substr(0, bytes.find(pw::kCtrlZ));
  std::string keptWithoutCr, cleanedWithoutCr;
  for (char c : kept)
    if (c != '\r') keptWithoutCr += c;
  for (char c : cleaned)
    if (c != '\r') cleanedWithoutCr += c;
  PW_FUZZ_CHECK(keptWithoutCr == cleanedWithoutCr, "a byte other than CR was dropped or added");
  PW_FUZZ_CHECK(kept.empty() == cleaned.empty(), "the first byte was not kept");

  pw::FieldReader reader = pw::makeFieldReader(cleaned);
  std::size_t lines = 0;
  for (; lines <= cleaned.size() && !pw::atEnd(reader); ++lines) pw::readLine(reader);
  PW_FUZZ_CHECK(pw::talliedLines(whole.lines) == lines, "the tally differs from readLine");
  PW_FUZZ_CHECK(pw::talliedLines(chunked.lines) == lines, "the chunked tally differs");
  return 0;
}
