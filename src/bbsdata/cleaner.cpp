// The doubled-CR cleaner: a look for anything to change, then the file rewrite built on
// the streaming rule when something does.
#include "bbsdata/cleaner.h"

#include <cstdint>
#include <vector>

#include "bbsdata/field_reader.h"
#include "platform/file_system.h"

namespace pw {

namespace {

// Large enough that system calls cost little next to the copying; still a fixed size.
constexpr std::size_t kChunkBytes = 1024 * 1024;
constexpr std::size_t kWritebackBytes = 8 * 1024 * 1024;

// Reads `file` until a byte the cleaning would change, counting its lines meanwhile.
Result<CleanCheck> scanFile(InputFile& file) {
  std::vector<char> chunk(kChunkBytes);
  CrScan scan;
  LineTally tally;
  for (;;) {
    const Result<std::size_t> count = readSome(file, chunk.data(), chunk.size());
    if (!count) return count.error();
    if (*count == 0) break;
    const std::string_view bytes(chunk.data(), *count);
    const std::size_t crsBefore = scan.crs;
    scanForChanges(scan, bytes);
    if (scan.changes) return CleanCheck{true, std::nullopt};
    tallyLines(tally, bytes, scan.crs - crsBefore);
  }
  return CleanCheck{false, talliedLines(tally)};
}

}  // namespace

void cleanChunk(CrCleanState& state, std::string_view in, std::string& out) {
  const std::size_t outStart = out.size();
  out.resize(outStart + in.size());
  const Filtered filtered =
      filterDoubledCr(state.filter, in.data(), in.size(), out.data() + outStart);
  out.resize(outStart + filtered.length);
  tallyLines(state.lines, std::string_view(out).substr(outStart), filtered.crsKept);
}

Result<CleanCheck> checkCleaning(const Directory& dir, std::string_view name) {
  Result<InputFile> input = openForReading(dir, name);
  if (!input) return input.error();
  return scanFile(*input);
}

Result<CleanedFile> cleanDoubledCr(const Directory& dir, std::string_view name,
                                   std::string_view tempName) {
  {
    Result<CleanCheck> check = checkCleaning(dir, name);
    if (!check) return check.error();
    if (!check->needed)
      return CleanedFile{check->lines, true, false, std::nullopt, 0, std::nullopt};
  }
  // Read again from the start: what is replaced is what this read saw.
  Result<InputFile> input = openForReading(dir, name);
  if (!input) return input.error();
  Result<ReplacementFile> output = beginReplacement(dir, name, tempName, &*input);
  if (!output) return output.error();
  std::vector<char> chunk(kChunkBytes);
  std::string cleaned;
  cleaned.reserve(kChunkBytes);
  CrCleanState state;
  std::size_t unsyncedBytes = 0;
  std::uint64_t afterMark = 0;
  while (!state.filter.ended) {
    const Result<std::size_t> count = readSome(*input, chunk.data(), chunk.size());
    if (!count) return count.error();  // `output` removes the temporary file
    if (*count == 0) break;
    const std::string_view in(chunk.data(), *count);
    std::string_view out = in;
    if (in.find('\r') == std::string_view::npos && in.find(kCtrlZ) == std::string_view::npos) {
      // Most of a file has nothing to drop: write the chunk as it was read, uncopied.
      state.filter.previousWasCr = false;
      tallyLines(state.lines, in, 0);
    } else {
      cleaned.clear();
      cleanChunk(state, in, cleaned);
      out = cleaned;
      if (state.filter.ended) afterMark = in.size() - in.find(kCtrlZ) - 1;
    }
    if (Result<void> written = writeToReplacement(*output, out); !written) return written.error();
    // Writing back while the copy goes on leaves the closing fsync little to wait for.
    unsyncedBytes += out.size();
    if (unsyncedBytes >= kWritebackBytes) {
      startWriteback(*output);
      unsyncedBytes = 0;
    }
  }
  // What follows the end-of-file mark is dropped; it is only counted, for the warning.
  while (state.filter.ended) {
    const Result<std::size_t> count = readSome(*input, chunk.data(), chunk.size());
    if (!count) return count.error();
    if (*count == 0) break;
    afterMark += *count;
  }
  // Closed first: Windows cannot rename over a file that is still open.
  *input = InputFile();
  Result<Committed> committed = commitReplacement(*output, true);
  if (!committed) return committed.error();
  if (!committed->replaced)
    return CleanedFile{std::nullopt, false, true, std::nullopt, 0, std::nullopt};
  return CleanedFile{
      talliedLines(state.lines),        false,     false,
      std::move(committed->notDurable), afterMark, std::move(committed->attributesNotKept)};
}

}  // namespace pw
