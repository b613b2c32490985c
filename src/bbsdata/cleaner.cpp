// The doubled-CR cleaner: a pure streaming step and the file rewrite built on it.
#include "bbsdata/cleaner.h"

#include <algorithm>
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
  // shrinks to one, also across chunks.
  std::size_t pos = 0;
  if (state.previousWasCr) pos = std::min(in.find_first_not_of(kCr), in.size());
  while (pos < in.size()) {
    const std::size_t cr = in.find(kCr, pos);
    if (cr == std::string_view::npos) {
      out.append(in.substr(pos));
      break;
    }
    out.append(in.substr(pos, cr + 1 - pos));
    pos = std::min(in.find_first_not_of(kCr, cr + 1), in.size());
  }
  if (!in.empty()) state.previousWasCr = in.back() == kCr;
}

Result<std::optional<Warning>> cleanDoubledCr(const std::string& path, std::string_view tempName) {
  Result<InputFile> input = openForReading(path);
  if (!input) return input.error();
  Result<ReplacementFile> output = beginReplacement(path, tempName);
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
    } else {
      cleaned.clear();
      cleanChunk(state, in, cleaned);
      out = cleaned;
    }
    if (Result<void> written = writeAll(*output, out); !written) return written.error();
    // Writing back while the copy goes on leaves the closing fsync little to wait for.
    unsyncedBytes += out.size();
    if (unsyncedBytes >= kWritebackBytes) {
      startWriteback(*output);
      unsyncedBytes = 0;
    }
  }
  return commitReplacement(*output, true);
}

}  // namespace pw
