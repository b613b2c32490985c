// POSIX implementation of the file-system layer: plain system calls, errors as values.
#include "bbsdata/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pw {

namespace {

FsError systemError(const std::string& path, int errorNumber) {
  return FsError{path, std::strerror(errorNumber)};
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

// The path of the first of `names` (a listing in byte order) that matches `name`
// ignoring ASCII case, if any.
std::optional<std::string> matchIgnoringCase(const std::string& dir,
                                             const std::vector<std::string>& names,
                                             std::string_view name) {
  for (const std::string& entryName : names) {
    if (equalIgnoringAsciiCase(entryName, name)) return joinPath(dir, entryName);
  }
  return std::nullopt;
}

// The directory part of `path` ("." when it has none), for the temporary file and the
// directory sync.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kPathSeparator);
  return path.substr(0, slash);
}

std::string siblingPath(const std::string& path, std::string_view name) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return std::string(name);
  return path.substr(0, slash + 1) + std::string(name);
}

// The file a replacement of `path` must write: `path` itself, or for a symbolic link
// the file it leads to, so the link survives. A link whose target does not exist yet
// gives the target's path (relative targets are taken from the link's directory).
std::string replacementTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string target(resolved);
    std::free(resolved);
    return target;
  }
  char link[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return path;
  std::string target(link, static_cast<std::size_t>(length));
  if (target.front() == kPathSeparator) return target;
  return siblingPath(path, target);
}

FsError replacedButNotSynced(const std::string& path, int errorNumber) {
  FsError error = systemError(path, errorNumber);
  error.fileReplaced = true;
  return error;
}

// Closes and removes the temporary file of an unfinished replacement.
void abandon(ReplacementFile& file) {
  if (file.fd >= 0) {
    ::close(file.fd);
    file.fd = -1;
  }
  if (!file.committed && !file.tempPath.empty()) {
    ::unlink(file.tempPath.c_str());
    file.tempPath.clear();
  }
}

// Gives up the replacement after a failed step; the error names the replaced file.
FsError failReplacement(ReplacementFile& file, int errorNumber) {
  FsError error = systemError(file.finalPath, errorNumber);
  abandon(file);
  return error;
}

}  // namespace

bool isDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string removeTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() == kPathSeparator) path.pop_back();
  return path;
}

std::string findFile(const std::string& dir, std::string_view name) {
  const std::string exact = joinPath(dir, name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  return matchIgnoringCase(dir, listDirectory(dir), name).value_or(exact);
}

std::vector<std::string> listDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") names.emplace_back(entryName);
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());
  return names;
}

std::string findListedFile(const std::string& dir, const std::vector<std::string>& names,
                           std::string_view name) {
  const std::string exact = joinPath(dir, name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  return matchIgnoringCase(dir, names, name).value_or(exact);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), path(std::move(other.path)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    path = std::move(other.path);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd >= 0) ::close(fd);
}

std::optional<FsError> openForReading(const std::string& path, InputFile& file) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError(path, errno);
  // A directory opens on POSIX; refuse it here rather than at the first read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int errorNumber = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return systemError(path, errorNumber);
  }
  if (file.fd >= 0) ::close(file.fd);
  file.fd = fd;
  file.path = path;
  return std::nullopt;
}

std::optional<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size,
                                    FsError& error) {
  for (;;) {
    const ssize_t count = ::read(file.fd, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    error = systemError(file.path, errno);
    return std::nullopt;
  }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      finalPath(std::move(other.finalPath)),
      tempPath(std::exchange(other.tempPath, std::string())),
      committed(other.committed) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    abandon(*this);
    fd = std::exchange(other.fd, -1);
    finalPath = std::move(other.finalPath);
    tempPath = std::exchange(other.tempPath, std::string());
    committed = other.committed;
  }
  return *this;
}

ReplacementFile::~ReplacementFile() {
  abandon(*this);
}

std::optional<FsError> beginReplacement(const std::string& finalPath, std::string_view tempName,
                                        ReplacementFile& file) {
  abandon(file);
  file.committed = false;
  file.finalPath = replacementTarget(finalPath);
  const std::string tempPath = siblingPath(file.finalPath, tempName);
  // O_EXCL after the removal: whatever is planted under the temporary name (a link
  // above all) is never opened or followed.
  removeFileIfPresent(tempPath);
  const int fd = ::open(tempPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return systemError(file.finalPath, errno);
  file.fd = fd;
  file.tempPath = tempPath;
  return std::nullopt;
}

std::optional<FsError> writeAll(ReplacementFile& file, std::string_view bytes) {
  if (file.fd < 0) return systemError(file.finalPath, EBADF);
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t count = ::write(file.fd, next, left);
    if (count < 0) {
      if (errno == EINTR) continue;
      return failReplacement(file, errno);
    }
    next += count;
    left -= static_cast<std::size_t>(count);
  }
  return std::nullopt;
}

void startWriteback(ReplacementFile& file) {
#ifdef __linux__
  if (file.fd >= 0) ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}

std::optional<FsError> commitReplacement(ReplacementFile& file, bool durable) {
  if (file.fd < 0 || file.committed) return systemError(file.finalPath, EBADF);
  struct stat old {};
  if (::stat(file.finalPath.c_str(), &old) == 0) {
    // Only calls that change something: a run replaces a thousand files.
    struct stat fresh {};
    if (::fstat(file.fd, &fresh) != 0) return failReplacement(file, errno);
    const bool ownerDiffers = fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid;
    const bool chowned = ::geteuid() == 0 && ownerDiffers;
    if (chowned && ::fchown(file.fd, old.st_uid, old.st_gid) != 0) {
      return failReplacement(file, errno);
    }
    // After a change of owner, which may clear set-id bits, the mode is set again.
    if ((chowned || (fresh.st_mode & 07777) != (old.st_mode & 07777)) &&
        ::fchmod(file.fd, old.st_mode & 07777) != 0) {
      return failReplacement(file, errno);
    }
  }
  // A failed fsync is final: the kernel may have dropped the unwritten pages, so a
  // retry could report success for data that is gone.
  if (durable && ::fsync(file.fd) != 0) return failReplacement(file, errno);
  const int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0) return failReplacement(file, errno);
  if (::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
    return failReplacement(file, errno);
  }
  file.committed = true;
  file.tempPath.clear();
  if (durable) {
    const std::string dir = directoryOf(file.finalPath);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return replacedButNotSynced(file.finalPath, errno);
    // Some file systems cannot sync a directory (EINVAL); the rename stands either way.
    const int synced = ::fsync(dirFd);
    const int errorNumber = errno;
    ::close(dirFd);
    if (synced != 0 && errorNumber != EINVAL) {
      return replacedButNotSynced(file.finalPath, errorNumber);
    }
  }
  return std::nullopt;
}

void removeFileIfPresent(const std::string& path) {
  ::unlink(path.c_str());
}

}  // namespace pw
