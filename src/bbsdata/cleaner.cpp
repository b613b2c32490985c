// The doubled-CR cleaner: a pure streaming step and the file rewrite built on it.
#include "bbsdata/cleaner.h"

#include <vector>

#include "bbsdata/field_reader.h"

namespace pw {

namespace {

constexpr char kCr = '\r';
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

void cleanChunk(CrCleanState& state, std::string_view in, std::string& out) {
  if (state.ended) return;
  for (const char byte : in) {
    if (byte == kCtrlZ) {
      state.ended = true;
      return;
    }
    // A dropped CR still counts as the previous byte, so a run of any length shrinks to one.
    const bool isCr = byte == kCr;
    if (!(isCr && state.previousWasCr)) out.push_back(byte);
    state.previousWasCr = isCr;
  }
}

std::optional<FsError> cleanDoubledCr(const std::string& path, std::string_view tempName) {
  InputFile input;
  if (auto error = openForReading(path, input)) return error;
  ReplacementFile output;
  if (auto error = beginReplacement(path, tempName, output)) return error;
  std::vector<char> chunk(kChunkBytes);
  std::string cleaned;
  cleaned.reserve(kChunkBytes);
  CrCleanState state;
  while (!state.ended) {
    FsError readError;
    const std::optional<std::size_t> count = readSome(input, chunk.data(), chunk.size(), readError);
    if (!count) return readError;  // `output` removes the temporary file
    if (*count == 0) break;
    cleaned.clear();
    cleanChunk(state, std::string_view(chunk.data(), *count), cleaned);
    if (auto error = writeAll(output, cleaned)) return error;
  }
  return commitReplacement(output, true);
}

}  // namespace pw
