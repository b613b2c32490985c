// The doubled-CR rule: spans copied whole, the look for changes in one pass per chunk.
#include "bbsdata/cr_filter.h"

#include <cstring>

namespace pw {

namespace {

constexpr char kCr = '\r';

}  // namespace

Filtered filterDoubledCr(CrFilter& filter, const char* in, std::size_t size, char* out) {
  Filtered result;
  if (filter.ended) return result;
  if (const void* ctrlZ = size == 0 ? nullptr : std::memchr(in, kCtrlZ, size)) {
    size = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - in);
    filter.ended = true;
  }
  // Whole spans up to and including each CR are moved at once; the CRs right after it
  // are dropped. A dropped CR still counts as the previous byte, so a run of any length
  // shrinks to one, also across chunks.
  const char* p = in;
  const char* const end = in + size;
  char* o = out;
  bool skipCrs = filter.previousWasCr;
  while (p < end) {
    if (skipCrs) {
      while (p < end && *p == kCr) ++p;
      if (p == end) break;
    }
    const void* cr = std::memchr(p, kCr, static_cast<std::size_t>(end - p));
    const char* stop = cr == nullptr ? end : static_cast<const char*>(cr) + 1;
    const auto length = static_cast<std::size_t>(stop - p);
    if (o != p) std::memmove(o, p, length);
    o += length;
    p = stop;
    skipCrs = cr != nullptr;
    if (skipCrs) ++result.crsKept;
  }
  if (size > 0) filter.previousWasCr = in[size - 1] == kCr;
  result.length = static_cast<std::size_t>(o - out);
  return result;
}

void scanForChanges(CrScan& scan, std::string_view bytes) {
  if (scan.changes || bytes.empty()) return;
  if (std::memchr(bytes.data(), kCtrlZ, bytes.size()) != nullptr ||
      (scan.previousWasCr && bytes.front() == kCr)) {
    scan.changes = true;
    return;
  }
  // One branch-free pass the compiler can vectorise: the CRs, and the CRs after a CR.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t crs = 0;
  unsigned doubled = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const unsigned isCr = b[i] == kCr;
    crs += isCr;
    doubled |= isCr & static_cast<unsigned>(b[i + 1] == kCr);
  }
  const bool lastIsCr = b[n - 1] == kCr;
  crs += lastIsCr ? 1 : 0;
  scan.crs += crs;
  scan.previousWasCr = lastIsCr;
  scan.changes = doubled != 0;
}

}  // namespace pw
