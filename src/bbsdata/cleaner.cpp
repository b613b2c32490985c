// The doubled-CR cleaner: a pure streaming step and the file rewrite built on it.
#include "bbsdata/cleaner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbsdata/field_reader.h"
#include "platform/file_system.h"

namespace pw {

namespace {

constexpr char kCr = '\r';
// Large enough that system calls cost little next to the copying; still a fixed size.
constexpr std::size_t kChunkBytes = 1024 * 1024;
constexpr std::size_t kWritebackBytes = 8 * 1024 * 1024;

}  // namespace

void cleanChunk(CrCleanState& state, std::string_view in, std::string& out) {
  if (state.ended) return;
  if (const std::size_t ctrlZ = in.find(kCtrlZ); ctrlZ != std::string_view::npos) {
    in = in.substr(0, ctrlZ);
    state.ended = true;
  }
  // Whole spans up to and including each CR are copied at once; the CRs right after it
  // are dropped. A dropped CR still counts as the previous byte, so a run of any length
  // shrinks to one, also across chunks. The cleaned bytes are never more than the
  // chunk, so they are written straight into room made for all of it.
  const std::size_t outStart = out.size();
  out.resize(outStart + in.size());
  char* const outBegin = out.data() + outStart;
  char* o = outBegin;
  const char* p = in.data();
  const char* const end = p + in.size();
  std::size_t crsKept = 0;
  bool skipCrs = state.previousWasCr;
  while (p < end) {
    if (skipCrs) {
      while (p < end && *p == kCr) ++p;
      if (p == end) break;
    }
    const void* cr = std::memchr(p, kCr, static_cast<std::size_t>(end - p));
    const char* stop = cr == nullptr ? end : static_cast<const char*>(cr) + 1;
    const auto length = static_cast<std::size_t>(stop - p);
    std::memcpy(o, p, length);
    o += length;
    p = stop;
    skipCrs = cr != nullptr;
    if (skipCrs) ++crsKept;
  }
  out.resize(outStart + static_cast<std::size_t>(o - outBegin));
  if (!in.empty()) state.previousWasCr = in.back() == kCr;
  tallyLines(state.lines, std::string_view(out).substr(outStart), crsKept);
}

Result<CleanedFile> cleanDoubledCr(const std::string& path, std::string_view tempName) {
  Result<InputFile> input = openForReading(path);
  if (!input) return input.error();
  Result<ReplacementFile> output = beginReplacement(path, tempName, &*input);
  if (!output) return output.error();
  std::vector<char> chunk(kChunkBytes);
  std::string cleaned;
  cleaned.reserve(kChunkBytes);
  CrCleanState state;
  std::size_t unsyncedBytes = 0;
  while (!state.ended) {
    const Result<std::size_t> count = readSome(*input, chunk.data(), chunk.size());
    if (!count) return count.error();  // `output` removes the temporary file
    if (*count == 0) break;
    const std::string_view in(chunk.data(), *count);
    std::string_view out = in;
    if (in.find(kCr) == std::string_view::npos && in.find(kCtrlZ) == std::string_view::npos) {
      // Most of a file has nothing to drop: write the chunk as it was read, uncopied.
      state.previousWasCr = false;
      tallyLines(state.lines, in, 0);
    } else {
      cleaned.clear();
      cleanChunk(state, in, cleaned);
      out = cleaned;
    }
    if (Result<void> written = writeToReplacement(*output, out); !written) return written.error();
    // Writing back while the copy goes on leaves the closing fsync little to wait for.
    unsyncedBytes += out.size();
    if (unsyncedBytes >= kWritebackBytes) {
      startWriteback(*output);
      unsyncedBytes = 0;
    }
  }
  // Closed first: Windows cannot rename over a file that is still open.
  *input = InputFile();
  Result<Committed> committed = commitReplacement(*output, true);
  if (!committed) return committed.error();
  if (!committed->replaced) return CleanedFile{std::nullopt, true, std::nullopt};
  return CleanedFile{talliedLines(state.lines), false, std::move(committed->notDurable)};
}

}  // namespace pw
