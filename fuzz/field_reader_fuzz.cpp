// Fuzzes the field reader with mixed readField, readLine and atEnd calls. Checks that
// no text is longer than the field limit, that nothing from the first Ctrl-Z on is
// ever returned, that a line holds no CR, and that every call short of the end consumes
// something, so the data always ends; and that skipLines counts the lines readLine
// reads one by one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/field_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the sequence of calls, two bits a call.
  const unsigned ops = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t ctrlZ = bytes.find(pw::kCtrlZ);
  const std::size_t dataEnd = ctrlZ == std::string_view::npos ? bytes.size() : ctrlZ;

  pw::FieldReader reader = pw::makeFieldReader(bytes);
  std::size_t returned = 0;
  std::size_t calls = 0;
  // Each call short of the end consumes at least one byte.
  for (; calls <= dataEnd + 1 && !pw::atEnd(reader); ++calls) {
    const unsigned op = (ops >> (2 * (calls % 4))) & 3u;
    std::string text = op == 1 ? pw::readLine(reader) : pw::readField(reader);
    PW_FUZZ_CHECK(text.size() <= pw::kMaxFieldBytes, "a text longer than the field limit");
    PW_FUZZ_CHECK(text.find(pw::kCtrlZ) == std::string::npos, "a Ctrl-Z in a text");
    if (op == 1) PW_FUZZ_CHECK(text.find('\r') == std::string::npos, "a CR in a line");
    returned += text.size();
    PW_FUZZ_CHECK(returned <= dataEnd, "more bytes returned than stand before the end of data");
  }
  PW_FUZZ_CHECK(pw::atEnd(reader), "the data did not end after one call a byte");
  // At the end every read is empty and the end stays.
  PW_FUZZ_CHECK(pw::readField(reader).empty() && pw::readLine(reader).empty(),
                "a read at the end gave text");
  PW_FUZZ_CHECK(pw::atEnd(reader), "the end did not stay");

  pw::FieldReader lines = pw::makeFieldReader(bytes);
  pw::FieldReader skipped = pw::makeFieldReader(bytes);
  std::size_t lineCount = 0;
  for (; lineCount <= dataEnd + 1 && !pw::atEnd(lines); ++lineCount) pw::readLine(lines);
  PW_FUZZ_CHECK(pw::skipLines(skipped) == lineCount, "skipLines counted other lines");
  PW_FUZZ_CHECK(pw::atEnd(skipped), "skipLines did not reach the end of data");
  return 0;
}
