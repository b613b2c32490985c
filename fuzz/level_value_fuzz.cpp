// Fuzzes levelValue: any text gives a number (never NaN), and a plain decimal integer
// of up to 15 digits, after blanks and a sign and before any other text, gives exactly
// that integer. readLevel agrees with it on the value, and calls such an integer whole
// exactly when nothing but blanks follows it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/level_list.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kExactDigits = 15;

// True for a byte that would continue a number after its digits.
bool continuesNumber(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PW_FUZZ_CHECK(!std::isnan(pw::levelValue(bytes)), "levelValue gave NaN");
  const pw::LevelReading reading = pw::readLevel(bytes);
  PW_FUZZ_CHECK(reading.value == pw::levelValue(bytes) ||
                    (std::isnan(reading.value) && std::isnan(pw::levelValue(bytes))),
                "readLevel's value is not levelValue's");
  PW_FUZZ_CHECK(!reading.whole || reading.hasDigit, "a level read whole without a digit");
  if (size < 3) return 0;

  // Built from the input: blanks, a sign, 1 to 15 digits, then the rest of the input
  // when it does not continue the number.
  std::string text(data[0] % 4, " \t\n"[data[0] % 3]);
  const int sign = data[1] % 3;  // none, "+", "-"
  if (sign == 1) text += '+';
  if (sign == 2) text += '-';
  const std::size_t digits = 1 + data[2] % kExactDigits;
  long long expected = 0;
  std::size_t i = 3;
  for (std::size_t d = 0; d < digits; ++d, ++i) {
    const int digit = i < size ? data[i] % 10 : 7;
    text += static_cast<char>('0' + digit);
    expected = expected * 10 + digit;
  }
  if (i < size && !continuesNumber(static_cast<char>(data[i]))) text.append(bytes.substr(i));
  const double want = static_cast<double>(sign == 2 ? -expected : expected);
  PW_FUZZ_CHECK(pw::levelValue(text) == want, "a plain integer did not give its value");
  const bool onlyBlanksAfter = text.find_first_not_of(" \t\n", text.find_first_of("0123456789") +
                                                                   digits) == std::string::npos;
  PW_FUZZ_CHECK(pw::readLevel(text).whole == onlyBlanksAfter,
                "a plain integer read whole, or not, against what follows it");
  return 0;
}
