// The part of the file-system layer that is the same on every host: paths and names,
// the directory listing, reading a whole file, and the handles' ownership.
#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_system_host.h"

namespace pw {

namespace {

bool isSeparator(char c) {
  return kPathSeparators.find(c) != std::string_view::npos;
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// "C:" and the like: a path that names its drive.
bool namesDrive(std::string_view path) {
#ifdef _WIN32
  const auto letter = static_cast<unsigned char>(path.size() >= 2 ? path[0] : 0);
  return path.size() >= 2 && path[1] == ':' &&
         ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
#else
  (void)path;
  return false;
#endif
}

// A bounded file is read in pieces of this size.
constexpr std::size_t kReadChunk = 64 * 1024;

// The one piece of process-wide state of the file layer: a handler of a signal that
// ends the program can reach only static data, and it must find the temporary file
// being written to remove it. Only the replacement functions below write it, one
// replacement has a name at a time, and `length` is set last, so a handler never sees
// half a path. A path too long for it is not recorded (left over at worst, as after a
// kill, and removed by the next run).
struct TemporaryNameRecord {
  char path[4096] = {};
  volatile std::sig_atomic_t length = 0;
};
TemporaryNameRecord temporaryNameRecord;

}  // namespace

namespace host {

std::string siblingPath(const std::string& path, std::string_view name) {
  const std::size_t at = path.find_last_of(kPathSeparators);
  if (at == std::string::npos) return std::string(name);
  return path.substr(0, at + 1) + std::string(name);
}

void closeHandle(NativeHandle& handle) {
  if (handle != kNoHandle) {
    closeNative(handle);
    handle = kNoHandle;
  }
}

void abandon(ReplacementFile& file) {
  closeHandle(file.handle);
  // A host's other forms of a new file (one without a name) go with their handle.
  if (file.hostForm == 0 && !file.committed && !file.tempPath.empty()) {
    removeFileIfPresent(file.tempPath);
  }
  if (!file.tempPath.empty() && file.tempPath == recordedTemporaryName()) recordTemporaryName("");
  file.tempPath.clear();
}

Error failReplacement(ReplacementFile& file, Error error) {
  abandon(file);
  return error;
}

void markCommitted(ReplacementFile& file) {
  file.committed = true;
  file.tempPath.clear();
  recordTemporaryName("");
}

void recordTemporaryName(const std::string& path) {
  TemporaryNameRecord& record = temporaryNameRecord;
  record.length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (path.empty() || path.size() >= sizeof record.path) return;
  std::memcpy(record.path, path.data(), path.size());
  record.path[path.size()] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.length = static_cast<std::sig_atomic_t>(path.size());
}

const char* recordedTemporaryName() {
  return temporaryNameRecord.length > 0 ? temporaryNameRecord.path : "";
}

}  // namespace host

void removeTemporaryFileOnSignal() {
  const char* path = host::recordedTemporaryName();
  if (path[0] != '\0') host::removeOnSignal(path);
}

bool isDirectory(const std::string& path) {
  return host::entryTypeOf(path) == host::EntryType::kDirectory;
}

bool isFile(const std::string& path) {
  return host::entryTypeOf(path) == host::EntryType::kFile;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir);
  path.push_back(kPathSeparator);
  path.append(name);
  return path;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t at = path.find_last_of(kPathSeparators);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string removeTrailingSeparator(std::string path) {
  if (!path.empty() && isSeparator(path.back())) path.pop_back();
  return path;
}

bool isAbsolutePath(std::string_view path) {
  if (namesDrive(path)) return path.size() > 2 && isSeparator(path[2]);
  // On Windows a leading separator is the current drive's root, two a share's name.
  return !path.empty() && isSeparator(path[0]);
}

std::string pathFromDirectory(std::string_view dir, std::string_view path) {
  if (isAbsolutePath(path) || namesDrive(path)) return std::string(path);
  return joinPath(dir, path);
}

std::string findListedFile(const DirectoryListing& listing, std::string_view name) {
  const std::vector<std::string>& names = listing.names;
  if (std::binary_search(names.begin(), names.end(), name)) return joinPath(listing.dir, name);
  // Names in byte order: the first match does not depend on the order the system lists.
  for (const std::string& entryName : names) {
    if (equalIgnoringAsciiCase(entryName, name)) return joinPath(listing.dir, entryName);
  }
  return joinPath(listing.dir, name);
}

void addListedName(DirectoryListing& listing, std::string_view name) {
  std::vector<std::string>& names = listing.names;
  const auto place = std::lower_bound(names.begin(), names.end(), name);
  if (place == names.end() || *place != name) names.insert(place, std::string(name));
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)), path(std::move(other.path)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    host::closeHandle(handle);
    handle = std::exchange(other.handle, kNoHandle);
    path = std::move(other.path);
  }
  return *this;
}

InputFile::~InputFile() {
  host::closeHandle(handle);
}

Result<bool> fileHolds(const std::string& path, std::string_view bytes) {
  Result<InputFile> file = openForReading(path);
  if (!file) return file.error();
  // One byte more than is left to compare tells a longer file at once.
  std::vector<char> chunk(std::min(kReadChunk, bytes.size() + 1));
  std::size_t compared = 0;
  for (;;) {
    Result<std::size_t> got = readSome(*file, chunk.data(), chunk.size());
    if (!got) return got.error();
    if (*got == 0) return compared == bytes.size();
    if (*got > bytes.size() - compared ||
        bytes.compare(compared, *got, std::string_view(chunk.data(), *got)) != 0) {
      return false;
    }
    compared += *got;
  }
}

Result<FileBytes> readFileUpTo(const std::string& path, std::size_t limit, SpecialFiles special) {
  Result<InputFile> file = openForReading(path, special);
  if (!file) return file.error();
  FileBytes read;
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  std::vector<char> chunk(std::min(kReadChunk, limit + 1));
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

Result<void> writeToReplacement(ReplacementFile& file, std::string_view bytes) {
  if (file.handle == kNoHandle) return host::notOpen(file.finalPath);
  while (!bytes.empty()) {
    Result<std::size_t> count = host::writeSome(file, bytes);
    if (!count) return host::failReplacement(file, count.error());
    bytes.remove_prefix(*count);
  }
  return {};
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)),
      finalPath(std::move(other.finalPath)),
      tempPath(std::exchange(other.tempPath, std::string())),
      committed(other.committed),
      source(other.source),
      hostForm(std::exchange(other.hostForm, 0)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    host::abandon(*this);
    handle = std::exchange(other.handle, kNoHandle);
    finalPath = std::move(other.finalPath);
    tempPath = std::exchange(other.tempPath, std::string());
    committed = other.committed;
    source = other.source;
    hostForm = std::exchange(other.hostForm, 0);
  }
  return *this;
}

ReplacementFile::~ReplacementFile() {
  host::abandon(*this);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle(std::exchange(other.handle, kNoHandle)),
      path(std::move(other.path)),
      busy(other.busy) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    host::closeHandle(handle);
    handle = std::exchange(other.handle, kNoHandle);
    path = std::move(other.path);
    busy = other.busy;
  }
  return *this;
}

// Closing the lock file's only handle drops the lock, as the end of the process does.
DirectoryLock::~DirectoryLock() {
  host::closeHandle(handle);
}

}  // namespace pw
