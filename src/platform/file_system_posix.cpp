// POSIX implementation of the file-system layer: plain system calls, errors as values.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_host.h"

namespace pw {

namespace {

// Where this process's descriptors have names: an unnamed file is linked in through it.
constexpr const char* kOwnDescriptors = "/proc/self/fd";

// A new file written without a name, linked in at the commit (ReplacementFile::hostForm).
// `tempPath` is then only the name it falls back to, which is not ours to remove.
constexpr int kUnnamedFile = 1;

ErrorKind kindOf(int e) {
  if (e == ENOENT || e == ENOTDIR) return ErrorKind::notFound;
  if (e == EACCES || e == EPERM || e == EROFS) return ErrorKind::accessRefused;
  if (e == ENOSPC || e == EDQUOT) return ErrorKind::noSpace;
  if (e == EBUSY || e == ETXTBSY) return ErrorKind::inUse;
  return e == EISDIR ? ErrorKind::isDirectory : ErrorKind::other;
}

Error systemError(const std::string& path, int errorNumber) {
  return Error{path, std::strerror(errorNumber), kindOf(errorNumber)};
}

int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The directory part of `path` ("." when it has none), for the temporary file and the
// directory sync.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kPathSeparator);
  return path.substr(0, slash);
}

// The file a replacement of `path` must write: `path` itself, or for a symbolic link
// the file it leads to, so the link survives. A link whose target does not exist yet
// gives the target's path (relative targets are taken from the link's directory).
std::string replacementTarget(const std::string& path, const struct stat& st) {
  if (!S_ISLNK(st.st_mode)) return path;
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
  return host::siblingPath(path, target);
}

Committed replacedButNotSynced(const std::string& path, int errorNumber) {
  return Committed{true, Warning{path, std::strerror(errorNumber)}};
}

FileStamp stampOf(const struct stat& st) {
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

// Gives up the replacement after a failed step; the error names the replaced file.
Error failReplacement(ReplacementFile& file, int errorNumber) {
  return host::failReplacement(file, systemError(file.finalPath, errorNumber));
}

// Syncs the directory that holds `path`, so a rename or link in it survives a crash.
// Returns the system's error number when that failed.
std::optional<int> syncDirectoryOf(const std::string& path) {
  const int dirFd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return errno;
  // Some file systems cannot sync a directory (EINVAL); the rename stands either way.
  const int synced = ::fsync(dirFd);
  const int errorNumber = errno;
  ::close(dirFd);
  if (synced != 0 && errorNumber != EINVAL) return errorNumber;
  return std::nullopt;
}

// The new content stands under the final name: the replacement is committed, and with
// `durable` the directory synced so the new name survives a crash.
Committed finishCommit(ReplacementFile& file, bool durable) {
  host::markCommitted(file);
  if (durable) {
    if (std::optional<int> failed = syncDirectoryOf(file.finalPath)) {
      return replacedButNotSynced(file.finalPath, *failed);
    }
  }
  return Committed{};
}

// Links an unnamed temporary file in under the final name. Should the name have come
// into being meanwhile, the file is linked under the temporary name instead and renamed
// over it, as any replacement.
Result<Committed> commitUnnamed(ReplacementFile& file, int tempFd, bool durable) {
  const std::string self = std::string(kOwnDescriptors) + "/" + std::to_string(tempFd);
  std::string linked = file.finalPath;
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno != EEXIST) return failReplacement(file, errno);
    removeFileIfPresent(file.tempPath);
    linked = file.tempPath;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return failReplacement(file, errno);
    }
  }
  file.handle = kNoHandle;
  const bool closed = ::close(tempFd) == 0;
  const int closeError = errno;
  if (!closed ||
      (linked != file.finalPath && ::rename(linked.c_str(), file.finalPath.c_str()) != 0)) {
    const int errorNumber = closed ? errno : closeError;
    // A file that may not be whole must not stand under a name.
    ::unlink(linked.c_str());
    file.tempPath.clear();
    return systemError(file.finalPath, errorNumber);
  }
  return finishCommit(file, durable);
}

}  // namespace

host::EntryType host::entryTypeOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return EntryType::missing;
  return S_ISDIR(st.st_mode) ? EntryType::directory : EntryType::file;
}

void host::closeNative(NativeHandle handle) {
  ::close(fdOf(handle));
}

Error host::notOpen(const std::string& path) {
  return systemError(path, EBADF);
}

std::string findFile(const std::string& dir, std::string_view name) {
  const std::string exact = joinPath(dir, name);
  if (entryExists(exact)) return exact;
  return findListedFile(listDirectory(dir), name);
}

DirectoryListing listDirectory(const std::string& dir) {
  DirectoryListing listing{dir, {}};
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return listing;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") listing.names.emplace_back(entryName);
  }
  ::closedir(stream);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

Result<InputFile> openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError(path, errno);
  // A directory opens on POSIX; refuse it here rather than at the first read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int errorNumber = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return systemError(path, errorNumber);
  }
  InputFile file;
  file.handle = fd;
  file.path = path;
  return file;
}

Result<FileFacts> fileFacts(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return systemError(path, errno);
  if (S_ISDIR(st.st_mode)) return systemError(path, EISDIR);
  return FileFacts{static_cast<std::uint64_t>(st.st_size), (st.st_mode & S_IWUSR) == 0};
}

Result<std::int64_t> modificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return systemError(path, errno);
  return stampOf(st).modifiedNs;
}

Result<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fdOf(file.handle), buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    return systemError(file.path, errno);
  }
}

Result<ReplacementFile> beginReplacement(const std::string& finalPath, std::string_view tempName,
                                         const InputFile* source) {
  ReplacementFile file;
  if (source != nullptr) {
    struct stat st {};
    if (::fstat(fdOf(source->handle), &st) != 0) return systemError(finalPath, errno);
    // Only a regular file can be saved over by another program; a pipe's times change
    // as it is read.
    if (S_ISREG(st.st_mode)) file.source = stampOf(st);
  }
  struct stat existing {};
  bool missing = ::lstat(finalPath.c_str(), &existing) != 0 && errno == ENOENT;
  file.finalPath = missing ? finalPath : replacementTarget(finalPath, existing);
  if (file.finalPath != finalPath) {
    missing = ::lstat(file.finalPath.c_str(), &existing) != 0 && errno == ENOENT;
  }
  const std::string tempPath = host::siblingPath(file.finalPath, tempName);
#ifdef O_TMPFILE
  // Whether this process's descriptors can be linked by name does not change while it runs.
  static const bool canLinkUnnamed = ::access(kOwnDescriptors, X_OK) == 0;
  if (missing && canLinkUnnamed) {
    // A file that does not exist yet is written without a name and linked in whole:
    // one directory entry, as a plain copy makes, and nothing left behind by a kill.
    const int fd =
        ::open(directoryOf(file.finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.handle = fd;
      file.tempPath = tempPath;
      file.hostForm = kUnnamedFile;
      return file;
    }
    // A file system without unnamed files says so with one of these; then a named
    // temporary file as for a replacement. Any other failure is the directory's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return systemError(file.finalPath, errno);
    }
  }
#endif
  // O_EXCL after the removal: whatever is planted under the temporary name (a link
  // above all) is never opened or followed.
  removeFileIfPresent(tempPath);
  const int fd = ::open(tempPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return systemError(file.finalPath, errno);
  file.handle = fd;
  file.tempPath = tempPath;
  return file;
}

Result<std::size_t> host::writeSome(ReplacementFile& file, std::string_view bytes) {
  for (;;) {
    const ssize_t count = ::write(fdOf(file.handle), bytes.data(), bytes.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return systemError(file.finalPath, errno);
  }
}

void startWriteback(ReplacementFile& file) {
#ifdef __linux__
  if (file.handle != kNoHandle) ::sync_file_range(fdOf(file.handle), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}

Result<Committed> commitReplacement(ReplacementFile& file, bool durable) {
  if (file.handle == kNoHandle || file.committed) return host::notOpen(file.finalPath);
  const int tempFd = fdOf(file.handle);
  struct stat old {};
  // A new file has no old one whose owner and mode it should take.
  if (file.hostForm != kUnnamedFile && ::stat(file.finalPath.c_str(), &old) == 0) {
    // Only calls that change something: a run replaces a thousand files.
    struct stat fresh {};
    if (::fstat(tempFd, &fresh) != 0) return failReplacement(file, errno);
    const bool groupDiffers = fresh.st_gid != old.st_gid;
    bool chowned = false;
    if (::geteuid() == 0) {
      chowned = fresh.st_uid != old.st_uid || groupDiffers;
      if (chowned && ::fchown(tempFd, old.st_uid, old.st_gid) != 0) {
        return failReplacement(file, errno);
      }
    } else if (groupDiffers) {
      // A user may give a file any group they belong to. Refused (EPERM) for any other
      // group, which the new file then does not take: the file is still replaced, as
      // its owner is when not run as root.
      chowned = ::fchown(tempFd, static_cast<uid_t>(-1), old.st_gid) == 0;
      if (!chowned && errno != EPERM) return failReplacement(file, errno);
    }
    // After a change of owner, which may clear set-id bits, the mode is set again.
    if ((chowned || (fresh.st_mode & 07777) != (old.st_mode & 07777)) &&
        ::fchmod(tempFd, old.st_mode & 07777) != 0) {
      return failReplacement(file, errno);
    }
  }
  // A failed fsync is final: the kernel may have dropped the unwritten pages, so a
  // retry could report success for data that is gone.
  if (durable && ::fsync(tempFd) != 0) return failReplacement(file, errno);
  if (file.hostForm == kUnnamedFile) return commitUnnamed(file, tempFd, durable);
  file.handle = kNoHandle;
  if (::close(tempFd) != 0) return failReplacement(file, errno);
  if (file.source) {
    // Another program (the BBS's own editor) may have saved the file meanwhile: its
    // content is newer than ours, so it stays.
    struct stat now {};
    if (::stat(file.finalPath.c_str(), &now) != 0 || !(stampOf(now) == *file.source)) {
      host::abandon(file);
      return Committed{false, std::nullopt};
    }
  }
  if (::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
    return failReplacement(file, errno);
  }
  return finishCommit(file, durable);
}

Result<DirectoryLock> tryLockDirectory(const std::string& dir, const DirectoryLock* held) {
  DirectoryLock lock;
  lock.path = joinPath(dir, kLockFileName);
  // Read-only is enough for flock, and closing it can lose nothing.
  const int fd = ::open(lock.path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return systemError(lock.path, errno);
  if (held != nullptr && held->handle != kNoHandle) {
    struct stat mine {};
    struct stat theirs {};
    if (::fstat(fd, &mine) == 0 && ::fstat(fdOf(held->handle), &theirs) == 0 &&
        mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino) {
      ::close(fd);  // a second flock of the same file by this program would refuse itself
      return lock;
    }
  }
  // flock, not fcntl's record locks: those belong to the process and are all dropped
  // when any descriptor of the file is closed.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int errorNumber = errno;
    ::close(fd);
    if (errorNumber == EWOULDBLOCK) {
      lock.busy = true;
      return lock;
    }
    return systemError(lock.path, errorNumber);
  }
  lock.handle = fd;
  return lock;
}

void removeFileIfPresent(const std::string& path) {
  ::unlink(path.c_str());
}

std::string programDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace pw
