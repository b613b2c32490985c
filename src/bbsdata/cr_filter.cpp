// The doubled-CR rule: spans copied whole, the look for changes in one pass per chunk.
#include "bbsdata/cr_filter.h"

#include <cstring>

namespace pw {

namespace {

constexpr char kCr = '\r';

// Sixteen bytes side by side, in the compiler's vector type (g++ and clang alike).
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 16;
constexpr std::size_t kBlock = 4 * kLanes;  // bytes a step looks at
constexpr std::size_t kMaxSteps = 63;       // 4 CRs a lane a step: 252 fit a lane's byte
constexpr Bytes16 kCrLanes = {'\r', '\r', '\r', '\r', '\r', '\r', '\r', '\r',
                              '\r', '\r', '\r', '\r', '\r', '\r', '\r', '\r'};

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

namespace {

// Adds the CR lanes of the 16 bytes at `p` to `crLanes` (a true lane is all ones:
// minus it counts one), and marks in `doubledLanes` those whose next byte is a CR too.
inline void scanLanes(const unsigned char* p, Bytes16& crLanes, Bytes16& doubledLanes) {
  Bytes16 here;
  Bytes16 next;
  std::memcpy(&here, p, kLanes);
  std::memcpy(&next, p + 1, kLanes);
  const auto isCr = reinterpret_cast<Bytes16>(here == kCrLanes);
  doubledLanes |= isCr & reinterpret_cast<Bytes16>(next == kCrLanes);
  crLanes -= isCr;
}

}  // namespace

void scanForChanges(CrScan& scan, std::string_view bytes) {
  if (scan.changes || bytes.empty()) return;
  if (std::memchr(bytes.data(), kCtrlZ, bytes.size()) != nullptr ||
      (scan.previousWasCr && bytes.front() == kCr)) {
    scan.changes = true;
    return;
  }
  // The CRs, and the CRs right after a CR, 64 bytes a step in four independent lanes of
  // 16: a clean file is read whole at every start, so this pass is most of what a start
  // costs.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t crs = 0;
  Bytes16 doubledLanes{};
  std::size_t i = 0;
  while (i + kBlock + 1 <= n) {
    Bytes16 crLanes{};  // each lane counts its CRs, for at most kMaxSteps steps
    for (std::size_t step = 0; step < kMaxSteps && i + kBlock + 1 <= n; ++step, i += kBlock) {
      for (std::size_t at = 0; at < kBlock; at += kLanes) {
        scanLanes(b + i + at, crLanes, doubledLanes);
      }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) crs += crLanes[lane];
  }
  unsigned doubled = 0;
  for (std::size_t lane = 0; lane < kLanes; ++lane) doubled |= doubledLanes[lane];
  for (; i + 1 < n; ++i) {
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
