// The part of the file-system layer that is the same on every host: reading a whole
// file, the steps of a commit, and the handles' ownership. It calls down into the
// host's part, never the other way.
#include "platform/file_system.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system_host.h"

namespace pw {

namespace {

// A bounded file is read in pieces of this size.
constexpr std::size_t kReadChunk = 64 * 1024;
// Serves both as the alignment of a ReadBuffer's start and as the spare room allocated to reach
// it.
constexpr std::size_t kCacheLineBytes = 64;

// Resets the handle after closing it, so a second call, or the destructor of a moved-from object,
// closes nothing.
void closeHandle(NativeHandle& handle) {
  if (handle != kNoHandle) {
    host::closeNative(handle);
    handle = kNoHandle;
  }
}

// Takes the result of the open by value: a failed open is passed on as it is, and an opened file
// is closed on every return.
Result<bool> holds(Result<InputFile> file, std::string_view bytes) {
  if (!file) return file.error();
  // One byte more than is left to compare tells a longer file at once.
  ReadBuffer chunk(std::min(kReadChunk, bytes.size() + 1));
  std::size_t compared = 0;
  for (;;) {
    Result<std::size_t> got = readSome(*file, chunk.data(), chunk.size());
    if (!got) return got.error();
    // At the end of the file, a file shorter than `bytes` has `compared` below the full size and
    // gives false.
    if (*got == 0) return compared == bytes.size();
    // The count is tested before the content, so `compared` never passes bytes.size() and the
    // subtraction cannot wrap. With 5 bytes to match, the chunk is 6 long; a read that returns 6
    // gives false without a comparison.
    if (*got > bytes.size() - compared ||
        bytes.compare(compared, *got, std::string_view(chunk.data(), *got)) != 0) {
      return false;
    }
    compared += *got;
  }
}

Result<FileBytes> readUpTo(Result<InputFile> file, std::size_t limit) {
  if (!file) return file.error();
  FileBytes read;
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  ReadBuffer chunk(std::min(kReadChunk, limit + 1));
  // With a limit of 10, a 10-byte file is read in full, then one more byte is asked for and the
  // end is met: not truncated. A 12-byte file stops the loop at 11 bytes, which are cut back to 10
  // and marked truncated.
  while (read.bytes.size() <= limit) {
    const std::size_t wanted = std::min(chunk.size(), limit + 1 - read.bytes.size());
    Result<std::size_t> got = readSome(*file, chunk.data(), wanted);
    if (!got) return got.error();
    if (*got == 0) break;
    read.bytes.append(chunk.data(), *got);
  }
  if (read.bytes.size() > limit) {
    read.bytes.resize(limit);
    read.truncated = true;
  }
  return read;
}

}  // namespace

// Allocates 64 bytes more than asked, because the aligned start may lie up to 63 bytes into the
// storage. From an address 16 past a boundary, std::align moves 48 on and `size` bytes still fit.
// Moving the buffer keeps `start_` valid, since a moved vector hands over its allocation.
ReadBuffer::ReadBuffer(std::size_t size) : storage_(size + kCacheLineBytes), size_(size) {
  void* start = storage_.data();
  std::size_t space = storage_.size();
  start_ = static_cast<char*>(std::align(kCacheLineBytes, size, start, space));
}

void removeTemporaryFileOnSignal() {
  // The record is copied into fixed-size locals, so nothing is allocated here, which a signal
  // handler could not safely do.
  NativeHandle dir = kNoHandle;
  char name[kMaxFileNameBytes + 1];
  FileStamp identity;
  FileStamp replaced;
  if (host::recordedTemporaryName(dir, name, sizeof name, identity, replaced)) {
    host::removeOnSignal(dir, name, identity, replaced);
  }
}

// The handle is taken out of `other`, so just one of the two objects closes it; the lease flag
// goes with the handle it describes.
InputFile::InputFile(InputFile&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)),
      path(std::move(other.path)),
      leased(std::exchange(other.leased, false)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed first, or its handle would leak; the self-assignment test
    // keeps an object from closing the handle it is about to keep.
    closeHandle(handle);
    handle = std::exchange(other.handle, kNoHandle);
    path = std::move(other.path);
    leased = std::exchange(other.leased, false);
  }
  return *this;
}

InputFile::~InputFile() {
  closeHandle(handle);
}

// Defined here because the header only declares DirectoryState, and a unique_ptr needs the
// complete type to destroy it.
Directory::Directory() = default;

Directory::Directory(Directory&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)),
      path(std::move(other.path)),
      state(std::move(other.state)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    closeHandle(handle);
    handle = std::exchange(other.handle, kNoHandle);
    path = std::move(other.path);
    state = std::move(other.state);
  }
  return *this;
}

Directory::~Directory() {
  closeHandle(handle);
}

Result<bool> fileHolds(const Directory& dir, std::string_view name, std::string_view bytes) {
  return holds(openForReading(dir, name), bytes);
}

Result<FileBytes> readFileUpTo(const std::string& path, std::size_t limit, SpecialFiles special) {
  return readUpTo(openForReading(path, special), limit);
}

Result<FileBytes> readFileUpTo(const Directory& dir, std::string_view name, std::size_t limit,
                               SpecialFiles special) {
  return readUpTo(openForReading(dir, name, special), limit);
}

ReplacementFile::ReplacementFile(std::unique_ptr<ReplacementState> state)
    : state_(std::move(state)) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : state_(std::move(other.state_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    // A replacement still held here is given up before its state is overwritten, as the destructor
    // would do.
    if (state_) host::abandon(*state_);
    state_ = std::move(other.state_);
  }
  return *this;
}

// Runs after a commit too, since naming the file does not clear `state_`; only a moved-from object
// skips the call.
ReplacementFile::~ReplacementFile() {
  if (state_) host::abandon(*state_);
}

namespace {

// Makes the new file of a replacement of `name` in `dir`, its guard set (or not) in
// `state` beforehand.
Result<ReplacementFile> begin(std::unique_ptr<ReplacementState> state, const Directory& dir,
                              std::string_view name, std::string_view tempName,
                              const InputFile* source) {
  // Only the address of `dir` is kept, and commitReplacement follows it later, so the Directory
  // must be neither destroyed nor moved from until then.
  state->dir = &dir;
  state->name = std::string(name);
  state->tempName = std::string(tempName);
  state->shownPath = pathIn(dir, name);
  if (Result<void> begun = host::beginNewFile(*state, source); !begun) return begun.error();
  return ReplacementAccess::make(std::move(state));
}

}  // namespace

Result<ReplacementFile> beginReplacement(const Directory& dir, std::string_view name,
                                         std::string_view tempName, const InputFile* source) {
  return begin(std::make_unique<ReplacementState>(), dir, name, tempName, source);
}

Result<ReplacementFile> beginReplacementOf(const Directory& dir, std::string_view name,
                                           std::string_view tempName,
                                           const std::optional<FileStamp>& seen) {
  auto state = std::make_unique<ReplacementState>();
  // Set apart from `source` because an empty `seen` is itself a condition, that nothing stands
  // under the name, and not the absence of a guard.
  state->guarded = true;
  state->source = seen;
  return begin(std::move(state), dir, name, tempName, nullptr);
}

bool sameFileAndContent(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.file == b.file && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.mode == b.mode;
}

const std::string& ReplacementFile::path() const {
  // Gives a moved-from object, which has no state, an empty string that outlives the returned
  // reference.
  static const std::string none;
  return state_ ? state_->shownPath : none;
}

Result<void> writeToReplacement(ReplacementFile& file, std::string_view bytes) {
  ReplacementState& state = stateOf(file);
  if (state.handle == kNoHandle) return host::notOpen(state.shownPath);
  // Each pass drops what the host took: if 4 of 10 bytes are written, the next call gets the
  // remaining 6.
  while (!bytes.empty()) {
    Result<std::size_t> count = host::writeSome(state, bytes);
    if (!count) {
      // Given up at once, so that a partly written file can never take the final name.
      host::abandon(state);
      return count.error();
    }
    bytes.remove_prefix(*count);
  }
  return {};
}

Result<void> syncReplacement(ReplacementFile& file) {
  // Completion comes before the sync so that the mode, owner and attributes it sets reach the disk
  // with the bytes.
  if (Result<void> completed = completeReplacement(file); !completed) return completed;
  ReplacementState& state = stateOf(file);
  if (Result<void> synced = host::syncNewFile(state); !synced) return synced;
  state.synced = true;
  return {};
}

Result<Committed> nameReplacement(ReplacementFile& file) {
  // On the durable path syncReplacement has already completed the file; this call serves callers
  // that name it without a sync.
  if (Result<void> completed = completeReplacement(file); !completed) return completed.error();
  return host::nameNewFile(stateOf(file));
}

Result<Committed> commitReplacement(ReplacementFile& file, bool durable) {
  // The order matters for a crash: the bytes go to disk before the name changes, and the directory
  // after it. Naming first could leave the final name on a file whose content was never written.
  if (durable) {
    if (Result<void> synced = syncReplacement(file); !synced) return synced.error();
  }
  Result<Committed> committed = nameReplacement(file);
  // The directory needs a sync only when a name in it has changed and the caller asked for
  // durability.
  if (!committed || !committed->replaced || !durable) return committed;
  if (Result<void> synced = syncDirectory(*stateOf(file).dir); !synced) {
    // By now the new file has its name, so a failed directory sync is reported as a warning on a
    // successful commit, not as an error.
    committed->notDurable = Warning{file.path(), synced.error().reason};
  }
  return committed;
}

bool waitsUnnamed(ReplacementFile& file) {
  const ReplacementState& state = stateOf(file);
  return state.handle != kNoHandle && !state.named && state.form != NewFileForm::kNamed;
}

std::vector<std::optional<Error>> syncReplacements(const Directory& dir,
                                                   const std::vector<ReplacementFile*>& files) {
  std::vector<std::optional<Error>> failures(files.size());
  // Holds places in `files`, so results stay in the caller's order. If the second of three files
  // fails to complete, failures[1] is set and `complete` is {0, 2}; the later steps leave the
  // failed one alone.
  std::vector<std::size_t> complete;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (Result<void> completed = completeReplacement(*files[i]); !completed) {
      failures[i] = completed.error();
    } else {
      complete.push_back(i);
    }
  }
  // One flush of the file system costs about what one file's does: the files go to the
  // disk together, under one journal commit.
  if (!complete.empty() && host::syncFileSystem(dir)) {
    // Marks each file as syncReplacement would have done, since the single flush bypasses that
    // function.
    for (std::size_t i : complete) stateOf(*files[i]).synced = true;
    return failures;
  }
  for (std::size_t i : complete) {
    if (Result<void> synced = syncReplacement(*files[i]); !synced) failures[i] = synced.error();
  }
  return failures;
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)),
      path(std::move(other.path)),
      busy(other.busy) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    // Drops the lock held until now before taking over the other one; `busy` is copied, so the
    // moved-from object keeps its flag but no handle.
    closeHandle(handle);
    handle = std::exchange(other.handle, kNoHandle);
    path = std::move(other.path);
    busy = other.busy;
  }
  return *this;
}

// Closing the lock file's only handle drops the lock, as the end of the process does.
DirectoryLock::~DirectoryLock() {
  closeHandle(handle);
}

}  // namespace pw
