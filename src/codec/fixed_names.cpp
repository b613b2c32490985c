// The temporary names of files being replaced.
#include "codec/fixed_names.h"

namespace pw {

std::string temporaryNameOf(std::string_view finalName, std::size_t maxNameBytes) {
  // The test keeps the unsigned subtraction from wrapping on a small limit. With a limit of 12,
  // six bytes are kept and DAILYLMT.DAT becomes DAILYL.pwtmp.
  const std::size_t kept =
      maxNameBytes > kTemporarySuffix.size() ? maxNameBytes - kTemporarySuffix.size() : 0;
  std::string name(finalName.substr(0, kept));
  name += kTemporarySuffix;
  return name;
}

bool isTemporaryName(std::string_view name) {
  return name.size() > kTemporarySuffix.size() && name.ends_with(kTemporarySuffix);
}

}  // namespace pw
