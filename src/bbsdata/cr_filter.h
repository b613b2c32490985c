// The cleaning rule on bytes, streamed a chunk at a time: every CR that directly
// follows a CR is dropped, and the data ends before its first Ctrl-Z.
#pragma once

#include <cstddef>
#include <string_view>

namespace pw {

// The end-of-data byte: nothing from the first one on is ever read.
inline constexpr char kCtrlZ = '\x1A';

// What the rule needs to remember between chunks.
struct CrFilter {
  bool previousWasCr = false;  // the last byte seen was a CR (kept or dropped)
  bool ended = false;          // a Ctrl-Z was met: nothing more is data
};

struct Filtered {
  std::size_t length = 0;   // bytes written to `out`
  std::size_t crsKept = 0;  // the CRs among them
};

// Writes the filtered form of the next `size` bytes of the data, `in`, to `out`, which
// may be `in` itself (the result is never longer than the input), and advances
// `filter`. Once a Ctrl-Z has been met, nothing more is written.
Filtered filterDoubledCr(CrFilter& filter, const char* in, std::size_t size, char* out);

// What a look at the next bytes of the data found: whether the rule would change any of
// them, and the CRs among them.
struct CrScan {
  bool previousWasCr = false;
  bool changes = false;  // a doubled CR or a Ctrl-Z: the data is not clean
  std::size_t crs = 0;
};

// Adds `bytes` to `scan`. Once `changes` is set the count of CRs is no longer kept.
void scanForChanges(CrScan& scan, std::string_view bytes);

}  // namespace pw
