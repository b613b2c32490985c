// POSIX implementation of the file-system layer: plain system calls, errors as values.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_host.h"

namespace pw {

namespace {

// Where this process's descriptors have names: an unnamed file is linked in through it.
constexpr const char* kOwnDescriptors = "/proc/self/fd";

// A new file written without a name, linked in at the commit (ReplacementFile::hostForm).
// `tempPath` is then only the name it falls back to, which is not ours to remove.
constexpr int kUnnamedFile = 1;
// The new content of an existing file, written without a name: it gets the temporary
// name only at the commit, just before it is renamed over the old file, so a kill
// while it is written leaves nothing.
constexpr int kUnnamedReplacement = 2;

ErrorKind kindOf(int e) {
  if (e == ENOENT || e == ENOTDIR) return ErrorKind::kNotFound;
  if (e == EACCES || e == EPERM || e == EROFS) return ErrorKind::kAccessRefused;
  if (e == ENOSPC || e == EDQUOT) return ErrorKind::kNoSpace;
  if (e == EBUSY || e == ETXTBSY) return ErrorKind::kInUse;
  return e == EISDIR ? ErrorKind::kIsDirectory : ErrorKind::kOther;
}

Error systemError(const std::string& path, int errorNumber) {
  return Error{path, std::strerror(errorNumber), kindOf(errorNumber)};
}

// The refusal of `path`, which is there but is not a regular file: a FIFO blocks its
// reader for ever, a device reads without end or turns into a file when renamed over.
Error notRegularFile(const std::string& path, mode_t mode) {
  const char* what = "a special file";
  if (S_ISFIFO(mode)) what = "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) what = "a device";
  if (S_ISSOCK(mode)) what = "a socket";
  return Error{path, std::string(what) + ", not a regular file", ErrorKind::kNotRegular};
}

bool isSpecial(mode_t mode) {
  return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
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
  Committed committed;
  committed.notDurable = Warning{path, std::strerror(errorNumber)};
  return committed;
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
    host::recordTemporaryName(linked);  // before the name exists: a signal may come at once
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
    host::recordTemporaryName("");
    file.tempPath.clear();
    return systemError(file.finalPath, errorNumber);
  }
  return finishCommit(file, durable);
}

#ifdef __linux__
// A call that lists or reads into a buffer: called with no buffer for the size, then
// with one, again when the size grew between the two calls (ERANGE).
template <typename Call>
bool readSized(std::vector<char>& buffer, Call call) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    buffer.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = call(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}
#endif

// Gives the new file (`toFd`) the extended attributes of `from`, the file it replaces:
// its POSIX ACL travels as system.posix_acl_access, labels and users' own attributes
// likewise. Set after the mode, which setting an ACL adjusts to it. Every attribute is
// tried; the first that cannot be read or set is told, naming `from`. A file system
// without extended attributes has none to lose.
std::optional<Warning> copyExtendedAttributes(const std::string& from, int toFd) {
#ifdef __linux__
  const auto lost = [&](const std::string& what, int errorNumber) {
    return Warning{from, "its " + what + " could not be kept: " + std::strerror(errorNumber)};
  };
  std::vector<char> names;
  if (!readSized(names, [&](char* data, std::size_t size) {
        return ::listxattr(from.c_str(), data, size);
      })) {
    if (errno == ENOTSUP) return std::nullopt;
    return lost("extended attributes", errno);
  }
  std::optional<Warning> first;
  std::vector<char> value;
  std::vector<char> given;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    const bool read = readSized(value, [&](char* data, std::size_t size) {
      return ::getxattr(from.c_str(), name.c_str(), data, size);
    });
    // One the new file has already (a security label its directory gave) is not set
    // again, which a user may not be allowed to do.
    if (read &&
        readSized(given,
                  [&](char* data, std::size_t size) {
                    return ::fgetxattr(toFd, name.c_str(), data, size);
                  }) &&
        given == value) {
      continue;
    }
    if ((!read || ::fsetxattr(toFd, name.c_str(), value.data(), value.size(), 0) != 0) && !first) {
      const bool acl = name.rfind("system.posix_acl", 0) == 0;
      first = lost(acl ? "ACL entries" : "attribute " + name, errno);
    }
  }
  return first;
#else
  (void)from;
  (void)toFd;
  return std::nullopt;
#endif
}

Committed withAttributes(Committed committed, std::optional<Warning> attributesNotKept) {
  committed.attributesNotKept = std::move(attributesNotKept);
  return committed;
}

#ifdef RENAME_EXCHANGE
struct Exchange {
  enum Outcome { kDone, kChanged, kUnsupported, kFailed } outcome = kDone;
  int error = 0;
};

// Exchanges the temporary file and the final file in one call, then looks at what now
// stands under the temporary name: the file read, which is removed, or a file another
// program saved meanwhile, which is exchanged back and kept (the temporary file then
// removed). kUnsupported where the system or the file system has no exchange.
Exchange exchangeIfUnchanged(ReplacementFile& file) {
  const char* temp = file.tempPath.c_str();
  const char* final = file.finalPath.c_str();
  if (::renameat2(AT_FDCWD, temp, AT_FDCWD, final, RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      return {Exchange::kUnsupported, 0};
    }
    return {Exchange::kFailed, errno};
  }
  // What stands under the temporary name now is not ours to remove on a signal.
  host::recordTemporaryName("");
  struct stat out {};
  if (::lstat(temp, &out) == 0 && stampOf(out) == *file.source) {
    ::unlink(temp);
    return {Exchange::kDone, 0};
  }
  if (::renameat2(AT_FDCWD, temp, AT_FDCWD, final, RENAME_EXCHANGE) != 0) {
    // The other program's file stays under the temporary name rather than be lost; the
    // final name holds our copy, made from the content read.
    const int errorNumber = errno;
    host::recordTemporaryName("");
    file.tempPath.clear();
    return {Exchange::kFailed, errorNumber};
  }
  host::abandon(file);
  return {Exchange::kChanged, 0};
}
#endif

}  // namespace

host::EntryType host::entryTypeOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return EntryType::kMissing;
  return S_ISDIR(st.st_mode) ? EntryType::kDirectory : EntryType::kFile;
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

Result<InputFile> openForReading(const std::string& path, SpecialFiles special) {
  const bool refuseSpecial = special == SpecialFiles::kRefused;
  // A special file is refused before it is opened, as opening a device may act on it;
  // O_NONBLOCK keeps one put there meanwhile (a FIFO) from holding the open.
  struct stat before {};
  if (refuseSpecial && ::stat(path.c_str(), &before) == 0 && isSpecial(before.st_mode)) {
    return notRegularFile(path, before.st_mode);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (refuseSpecial ? O_NONBLOCK : 0));
  if (fd < 0) return systemError(path, errno);
  // A directory opens on POSIX; refuse it here rather than at the first read.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int errorNumber = errno;
    ::close(fd);
    return systemError(path, errorNumber);
  }
  if (S_ISDIR(st.st_mode) || (refuseSpecial && !S_ISREG(st.st_mode))) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return systemError(path, EISDIR);
    return notRegularFile(path, st.st_mode);
  }
  if (refuseSpecial) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  InputFile file;
  file.handle = fd;
  file.path = path;
  return file;
}

Result<FileFacts> fileFacts(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return systemError(path, errno);
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::stat(path.c_str(), &st) != 0) return FileFacts{0, false, true};
  if (S_ISDIR(st.st_mode)) return systemError(path, EISDIR);
  return FileFacts{static_cast<std::uint64_t>(st.st_size), (st.st_mode & S_IWUSR) == 0, link};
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
                                         const InputFile* source, Links links) {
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
  const bool follow = links == Links::kFollowed;
  file.finalPath = missing || !follow ? finalPath : replacementTarget(finalPath, existing);
  if (file.finalPath != finalPath) {
    missing = ::lstat(file.finalPath.c_str(), &existing) != 0 && errno == ENOENT;
  }
  // Renaming over a device or a FIFO would put a file in its place.
  if (!missing && isSpecial(existing.st_mode)) return notRegularFile(finalPath, existing.st_mode);
  if (!missing && S_ISDIR(existing.st_mode)) return systemError(finalPath, EISDIR);
  const std::string tempPath = host::siblingPath(file.finalPath, tempName);
#ifdef O_TMPFILE
  // Whether this process's descriptors can be linked by name does not change while it runs.
  static const bool canLinkUnnamed = ::access(kOwnDescriptors, X_OK) == 0;
  if (canLinkUnnamed) {
    // A file that does not exist yet is written without a name and linked in whole:
    // one directory entry, as a plain copy makes, and nothing left behind by a kill.
    const int fd =
        ::open(directoryOf(file.finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.handle = fd;
      file.tempPath = tempPath;
      file.hostForm = missing ? kUnnamedFile : kUnnamedReplacement;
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
  // Recorded before the name exists, so that no moment has it unrecorded.
  host::recordTemporaryName(tempPath);
  const int fd = ::open(tempPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int errorNumber = errno;
    host::recordTemporaryName("");
    return systemError(file.finalPath, errorNumber);
  }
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
  std::optional<Warning> attributesNotKept;
  struct stat old {};
  // A new file has no old one whose owner and mode it should take, nor has a link that
  // the file replaces.
  if (file.hostForm != kUnnamedFile && ::lstat(file.finalPath.c_str(), &old) == 0 &&
      S_ISREG(old.st_mode)) {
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
    attributesNotKept = copyExtendedAttributes(file.finalPath, tempFd);
  }
  // A failed fsync is final: the kernel may have dropped the unwritten pages, so a
  // retry could report success for data that is gone.
  if (durable && ::fsync(tempFd) != 0) return failReplacement(file, errno);
  if (file.hostForm == kUnnamedFile) return commitUnnamed(file, tempFd, durable);
  if (file.hostForm == kUnnamedReplacement) {
    // Named only now, for the rename; from here on it is a named temporary file.
    const std::string self = std::string(kOwnDescriptors) + "/" + std::to_string(tempFd);
    removeFileIfPresent(file.tempPath);
    host::recordTemporaryName(file.tempPath);  // before the name exists
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.tempPath.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int errorNumber = errno;
      file.hostForm = kUnnamedFile;  // nothing of ours under the name to remove
      return failReplacement(file, errorNumber);
    }
    file.hostForm = 0;
  }
  file.handle = kNoHandle;
  if (::close(tempFd) != 0) return failReplacement(file, errno);
  if (file.source) {
    // Another program (the BBS's own editor) may have saved the file meanwhile: its
    // content is newer than ours, so it stays.
    struct stat now {};
    if (::stat(file.finalPath.c_str(), &now) != 0 || !(stampOf(now) == *file.source)) {
      host::abandon(file);
      return host::leftAsItIs();
    }
  }
#ifdef RENAME_EXCHANGE
  if (file.source) {
    // A save between the look above and a rename would be lost: exchange the two names
    // in one step instead, and look at what came out.
    const Exchange exchanged = exchangeIfUnchanged(file);
    if (exchanged.outcome == Exchange::kDone) {
      return withAttributes(finishCommit(file, durable), attributesNotKept);
    }
    if (exchanged.outcome == Exchange::kChanged) return host::leftAsItIs();
    if (exchanged.outcome == Exchange::kFailed) return failReplacement(file, exchanged.error);
  }
#endif
  if (::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
    return failReplacement(file, errno);
  }
  return withAttributes(finishCommit(file, durable), attributesNotKept);
}

Result<DirectoryLock> tryLockDirectory(const std::string& dir, const DirectoryLock* held) {
  DirectoryLock lock;
  lock.path = joinPath(dir, kLockFileName);
  // Read-only is enough for flock, and closing it can lose nothing.
  const int fd =
      ::open(lock.path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return systemError(lock.path, errno);
  if (struct stat st{}; ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return systemError(lock.path, EISDIR);
    return notRegularFile(lock.path, st.st_mode);
  }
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

void host::removeOnSignal(const char* path) {
  ::unlink(path);
}

std::string fullPath(const std::string& path) {
  if (path.empty()) return path;
  std::string joined;
  if (path.front() != kPathSeparator) {
    char* current = ::getcwd(nullptr, 0);
    if (current == nullptr) return path;
    joined = current;
    std::free(current);
  }
  joined += kPathSeparator;
  joined += path;
  std::string full;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find(kPathSeparator, start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view part(joined.data() + start, end - start);
    if (!part.empty() && part != ".") {
      full += kPathSeparator;
      full += part;
    }
    start = end + 1;
  }
  return full.empty() ? std::string(1, kPathSeparator) : full;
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
