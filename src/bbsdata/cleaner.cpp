// The doubled-CR cleaner: a look for anything to change, then the file rewrite built on
// the streaming rule when something does.
#include "bbsdata/cleaner.h"

#include <chrono>
#include <cstdint>
#include <thread>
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
  ReadBuffer chunk(kChunkBytes);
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

namespace {

// A refused lease (another program has the file open for writing) is asked again this
// often, for this long: DOS programs often open a file for reading and writing only to
// read it, so it may never come.
constexpr int kLeaseRetryMs = 50;
constexpr int kLeaseWaitMs = 3000;

// Without a lease the file must stay as it was read for this long: longer than the pause
// between two writes of one save (a few milliseconds from a DOS program, some hundreds
// under DOSBox on a loaded node; the times of FAT shares tell whole seconds only, which
// the comparison of the bytes covers), short enough for a start-up. Tried this often.
constexpr int kSettleMs = 1000;
constexpr int kSettleTries = 3;

// A hash of bytes read in pieces, to tell whether a file still holds them (FNV-1a).
struct BytesHash {
  std::uint64_t value = 14695981039346656037ULL;
  std::uint64_t size = 0;
  void add(std::string_view bytes) {
    for (char c : bytes) {
      value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    size += bytes.size();
  }
  friend bool operator==(const BytesHash&, const BytesHash&) = default;
};

// Takes the read lease of `file`, waiting while another program has it open for
// writing. True when it is held.
bool leaseOnceWritersClose(InputFile& file) {
  for (int waited = 0;; waited += kLeaseRetryMs) {
    const ReadLease lease = takeReadLease(file);
    if (lease == ReadLease::kHeld) return true;
    if (lease == ReadLease::kUnavailable || waited >= kLeaseWaitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLeaseRetryMs));
  }
}

// The hash of `name` in `dir` as it stands now.
Result<BytesHash> hashOf(const Directory& dir, std::string_view name) {
  Result<InputFile> file = openForReading(dir, name);
  if (!file) return file.error();
  ReadBuffer chunk(kChunkBytes);
  BytesHash hash;
  for (;;) {
    const Result<std::size_t> count = readSome(*file, chunk.data(), chunk.size());
    if (!count) return count.error();
    if (*count == 0) return hash;
    hash.add(std::string_view(chunk.data(), *count));
  }
}

// What a copy of the file read through the cleaning found.
struct Copied {
  std::uint64_t afterMark = 0;  // bytes after the end-of-file mark, dropped
  BytesHash read;               // of every byte read, when asked for
};

// Reads `input` to its end, writing its cleaned bytes to `output`; hashes what it read
// when `hashing`.
Result<Copied> copyCleaned(InputFile& input, ReplacementFile& output, CrCleanState& state,
                           bool hashing) {
  ReadBuffer chunk(kChunkBytes);
  std::string cleaned;
  cleaned.reserve(kChunkBytes);
  Copied copied;
  std::size_t unsyncedBytes = 0;
  while (!state.filter.ended) {
    const Result<std::size_t> count = readSome(input, chunk.data(), chunk.size());
    if (!count) return count.error();  // `output` removes the temporary file
    if (*count == 0) break;
    const std::string_view in(chunk.data(), *count);
    if (hashing) copied.read.add(in);
    std::string_view out = in;
    if (in.find('\r') == std::string_view::npos && in.find(kCtrlZ) == std::string_view::npos) {
      // Most of a file has nothing to drop: write the chunk as it was read, uncopied.
      state.filter.previousWasCr = false;
      tallyLines(state.lines, in, 0);
    } else {
      cleaned.clear();
      cleanChunk(state, in, cleaned);
      out = cleaned;
      if (state.filter.ended) copied.afterMark = in.size() - in.find(kCtrlZ) - 1;
    }
    if (Result<void> written = writeToReplacement(output, out); !written) return written.error();
    // Writing back while the copy goes on leaves the closing fsync little to wait for.
    unsyncedBytes += out.size();
    if (unsyncedBytes >= kWritebackBytes) {
      startWriteback(output);
      unsyncedBytes = 0;
    }
  }
  // What follows the end-of-file mark is dropped; it is only counted, for the warning.
  while (state.filter.ended) {
    const Result<std::size_t> count = readSome(input, chunk.data(), chunk.size());
    if (!count) return count.error();
    if (*count == 0) break;
    if (hashing) copied.read.add(std::string_view(chunk.data(), *count));
    copied.afterMark += *count;
  }
  return copied;
}

// The settle check of a file read without a lease: after the pause it is still the file
// read (`stamp`), and still holds the bytes read.
Result<bool> settled(const Directory& dir, std::string_view name, const FileStamp& stamp,
                     const BytesHash& read) {
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  Result<std::optional<FileStamp>> now = lookAt(dir, name);
  if (!now) return now.error();
  if (!*now || !(**now == stamp)) return false;
  Result<BytesHash> again = hashOf(dir, name);
  if (!again) return again.error();
  return *again == read;
}

}  // namespace

Result<CleanedFile> cleanDoubledCr(const Directory& dir, std::string_view name,
                                   std::string_view tempName) {
  {
    Result<CleanCheck> check = checkCleaning(dir, name);
    if (!check) return check.error();
    if (!check->needed) {
      CleanedFile clean;
      clean.lines = check->lines;
      clean.alreadyClean = true;
      return clean;
    }
  }
  for (int attempt = 1;; ++attempt) {
    // Read again from the start: what is replaced is what this read saw.
    Result<InputFile> input = openForReading(dir, name);
    if (!input) return input.error();
    const bool leased = leaseOnceWritersClose(*input);
    Result<FileStamp> stamp = fileStamp(*input);
    if (!stamp) return stamp.error();
    Result<ReplacementFile> output = beginReplacement(dir, name, tempName, &*input);
    if (!output) return output.error();
    CrCleanState state;
    Result<Copied> copied = copyCleaned(*input, *output, state, !leased);
    if (!copied) return copied.error();
    if (!leased) {
      Result<bool> same = settled(dir, name, *stamp, copied->read);
      if (!same) return same.error();
      if (!*same) {
        if (attempt < kSettleTries) continue;  // `output` removes the temporary file
        CleanedFile left;
        left.stillChanging = true;
        return left;
      }
    }
    releaseSourceForReplacement(*input);
    Result<Committed> committed = commitReplacement(*output, true);
    if (!committed) return committed.error();
    CleanedFile cleaned;
    if (!committed->replaced) {
      cleaned.changedMeanwhile = true;
      return cleaned;
    }
    cleaned.lines = talliedLines(state.lines);
    cleaned.notDurable = std::move(committed->notDurable);
    cleaned.droppedAfterMark = copied->afterMark;
    cleaned.attributesNotKept = std::move(committed->attributesNotKept);
    cleaned.oldNotRemoved = std::move(committed->oldNotRemoved);
    return cleaned;
  }
}

}  // namespace pw
