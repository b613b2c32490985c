// POSIX implementation of the file-system layer: plain system calls, errors as values.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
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

ErrorKind kindOf(int e) {
  if (e == ENOENT || e == ENOTDIR) return ErrorKind::kNotFound;
  if (e == EACCES || e == EPERM || e == EROFS) return ErrorKind::kAccessRefused;
  if (e == ENOSPC || e == EDQUOT) return ErrorKind::kNoSpace;
  if (e == EBUSY || e == ETXTBSY) return ErrorKind::kInUse;
  if (e == EMFILE || e == ENFILE) return ErrorKind::kNoDescriptors;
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

int dirFdOf(const Directory& dir) {
  return fdOf(dir.handle);
}

// The name of the open descriptor `fd` under kOwnDescriptors, and of `name` in the
// directory open as `fd`: what the calls that take no descriptor are given.
std::string ownDescriptorPath(int fd, std::string_view name = {}) {
  // Appended piece by piece: g++ 12 takes "/" + a string for an overlapping copy.
  std::string path(kOwnDescriptors);
  path += '/';
  path += std::to_string(fd);
  if (!name.empty()) {
    path += '/';
    path += name;
  }
  return path;
}

std::int64_t nanosecondsOf(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 +
         static_cast<std::int64_t>(time.tv_nsec);
}

FileStamp stampOf(const struct stat& st) {
  return FileStamp{static_cast<std::uint64_t>(st.st_dev),
                   static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   nanosecondsOf(st.st_mtim),
                   nanosecondsOf(st.st_ctim),
                   static_cast<std::uint32_t>(st.st_mode)};
}

// Gives up the replacement after a failed step; the error names the replaced file.
Error failReplacement(ReplacementState& file, int errorNumber) {
  host::abandon(file);
  return systemError(file.shownPath, errorNumber);
}

int dirFdOf(const ReplacementState& file) {
  return dirFdOf(*file.dir);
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
// tried; the first that cannot be read or set is told, naming `shown`. `from` is never
// followed when it is a link. A file system without extended attributes has none to lose.
std::optional<Warning> copyExtendedAttributes(const std::string& from, const std::string& shown,
                                              int toFd) {
#ifdef __linux__
  const auto lost = [&](const std::string& what, int errorNumber) {
    return Warning{shown, "its " + what + " could not be kept: " + std::strerror(errorNumber)};
  };
  std::vector<char> names;
  if (!readSized(names, [&](char* data, std::size_t size) {
        return ::llistxattr(from.c_str(), data, size);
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
      return ::lgetxattr(from.c_str(), name.c_str(), data, size);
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
  (void)shown;
  (void)toFd;
  return std::nullopt;
#endif
}

// Opens `name` (a path when `dirFd` is AT_FDCWD) for reading; errors name `shown`.
Result<InputFile> openReading(int dirFd, const char* name, const std::string& shown,
                              SpecialFiles special) {
  const bool refuseSpecial = special == SpecialFiles::kRefused;
  // A special file is refused before it is opened, as opening a device may act on it;
  // O_NONBLOCK keeps one put there meanwhile (a FIFO) from holding the open.
  struct stat before {};
  if (refuseSpecial && ::fstatat(dirFd, name, &before, 0) == 0 && isSpecial(before.st_mode)) {
    return notRegularFile(shown, before.st_mode);
  }
  const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | (refuseSpecial ? O_NONBLOCK : 0));
  if (fd < 0) return systemError(shown, errno);
  // A directory opens on POSIX; refuse it here rather than at the first read.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int errorNumber = errno;
    ::close(fd);
    return systemError(shown, errorNumber);
  }
  if (S_ISDIR(st.st_mode) || (refuseSpecial && !S_ISREG(st.st_mode))) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return systemError(shown, EISDIR);
    return notRegularFile(shown, st.st_mode);
  }
  if (refuseSpecial) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  InputFile file;
  file.handle = fd;
  file.path = shown;
  return file;
}

// The facts of `name` in `dirFd`, the name itself not followed.
// A relative link target is given from `dirPath`.
Result<FileFacts> factsAt(int dirFd, const char* name, const std::string& dirPath,
                          const std::string& shown) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return systemError(shown, errno);
  FileFacts facts;
  if (S_ISLNK(st.st_mode)) {
    facts.link = true;
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(dirFd, name, target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
      facts.linkTarget.assign(target, static_cast<std::size_t>(length));
      if (facts.linkTarget.front() != kPathSeparator) {
        facts.linkTarget = joinPath(dirPath, facts.linkTarget);
      }
    }
    if (::fstatat(dirFd, name, &st, 0) != 0) return facts;
  }
  if (S_ISDIR(st.st_mode)) return systemError(shown, EISDIR);
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.readOnly = (st.st_mode & S_IWUSR) == 0;
  facts.links = static_cast<std::uint64_t>(st.st_nlink);
  return facts;
}

// Names the new file `to` in the replacement's directory from its descriptor.
bool linkIn(const ReplacementState& file, const std::string& to) {
  const std::string self = ownDescriptorPath(fdOf(file.handle));
  return ::linkat(AT_FDCWD, self.c_str(), dirFdOf(file), to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// True when the read lease on `handle` (kNoHandle: none was taken) is broken or gone: a
// break in progress shows as no lease.
bool leaseBrokenOn(NativeHandle handle) {
#ifdef F_GETLEASE
  return handle != kNoHandle && ::fcntl(fdOf(handle), F_GETLEASE) != F_RDLCK;
#else
  (void)handle;
  return false;
#endif
}

#ifdef RENAME_EXCHANGE
struct Exchange {
  enum Outcome { kDone, kChanged, kUnsupported, kFailed } outcome = kDone;
  int error = 0;
  int removalError = 0;  // done, but the old file could not be removed
};

// Exchanges the temporary file and the final file in one call, then looks at what now
// stands under the temporary name: the file read or seen, which is removed, or a file
// another program put there meanwhile, which is exchanged back and kept (the temporary
// file then removed). So is the file read when a program began to open it for writing
// while its lease was held: that program has found the file by its name already and
// would write into the file no longer named. kUnsupported where the system or the file
// system has no exchange.
Exchange exchangeIfUnchanged(ReplacementState& file) {
  const int dirFd = dirFdOf(file);
  const char* temp = file.tempName.c_str();
  const char* final = file.name.c_str();
  if (::renameat2(dirFd, temp, dirFd, final, RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      return {Exchange::kUnsupported, 0, 0};
    }
    return {Exchange::kFailed, errno, 0};
  }
  // What stands under the temporary name now is not ours to remove but the file read,
  // or another program's save.
  file.tempNamed = false;
  struct stat out {};
  const bool seen = ::fstatat(dirFd, temp, &out, AT_SYMLINK_NOFOLLOW) == 0 &&
                    sameFileAndContent(stampOf(out), *file.source);
  const bool writerWaits = leaseBrokenOn(file.sourceLease);
  if (seen && !writerWaits) {
    const int removed = ::unlinkat(dirFd, temp, 0) == 0 ? 0 : errno;
    host::clearTemporaryName();
    return {Exchange::kDone, 0, removed};
  }
  if (::renameat2(dirFd, temp, dirFd, final, RENAME_EXCHANGE) != 0) {
    // The other program's file stays under the temporary name rather than be lost; the
    // final name holds our copy, made from the content read.
    const int errorNumber = errno;
    host::clearTemporaryName();
    return {Exchange::kFailed, errorNumber, 0};
  }
  file.tempNamed = true;  // our copy is back under the temporary name
  host::abandon(file);
  return {Exchange::kChanged, 0, 0};
}
#endif

}  // namespace

void host::closeNative(NativeHandle handle) {
  ::close(fdOf(handle));
}

Error host::notOpen(const std::string& path) {
  return systemError(path, EBADF);
}

Result<Directory> openDirectory(const std::string& path) {
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int errorNumber = path.empty() ? ENOENT : errno;
    struct stat st {};
    if (errorNumber == ENOTDIR && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      return Error{path, std::strerror(ENOTDIR), ErrorKind::kNotDirectory};
    }
    return systemError(path, errorNumber);
  }
  Directory dir;
  dir.handle = fd;
  dir.path = path;
  return dir;
}

Result<std::string> findName(const Directory& dir, std::string_view name) {
  struct stat st {};
  if (::fstatat(dirFdOf(dir), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
      errno != ENOENT) {
    // Not there for another reason: the caller's own look tells that reason.
    return std::string(name);
  }
  Result<DirectoryListing> listing = listDirectory(dir);
  if (!listing) return listing.error();
  return findListedName(*listing, name);
}

Result<DirectoryListing> listDirectory(const Directory& dir) {
  // A descriptor of its own: the listing reads and closes it.
  const int fd = ::openat(dirFdOf(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return systemError(dir.path, errno);
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    const int errorNumber = errno;
    ::close(fd);
    return systemError(dir.path, errorNumber);
  }
  DirectoryListing listing;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) break;
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") listing.names.emplace_back(entryName);
  }
  const int errorNumber = errno;
  ::closedir(stream);
  // Half a listing would pass files over as though they were not there.
  if (errorNumber != 0) return systemError(dir.path, errorNumber);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

Result<InputFile> openForReading(const std::string& path, SpecialFiles special) {
  return openReading(AT_FDCWD, path.c_str(), path, special);
}

Result<InputFile> openForReading(const Directory& dir, std::string_view name,
                                 SpecialFiles special) {
  return openReading(dirFdOf(dir), std::string(name).c_str(), pathIn(dir, name), special);
}

Result<FileFacts> fileFacts(const Directory& dir, std::string_view name) {
  return factsAt(dirFdOf(dir), std::string(name).c_str(), dir.path, pathIn(dir, name));
}

Result<std::int64_t> modificationTime(const Directory& dir, std::string_view name) {
  struct stat st {};
  if (::fstatat(dirFdOf(dir), std::string(name).c_str(), &st, 0) != 0) {
    return systemError(pathIn(dir, name), errno);
  }
  return stampOf(st).modifiedNs;
}

Result<std::optional<FileStamp>> lookAt(const Directory& dir, std::string_view name) {
  struct stat st {};
  if (::fstatat(dirFdOf(dir), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::optional<FileStamp>(stampOf(st));
  }
  if (errno == ENOENT) return std::optional<FileStamp>();
  return systemError(pathIn(dir, name), errno);
}

Result<FileStamp> fileStamp(const InputFile& file) {
  struct stat st {};
  if (::fstat(fdOf(file.handle), &st) != 0) return systemError(file.path, errno);
  return stampOf(st);
}

ReadLease takeReadLease(InputFile& file) {
#ifdef F_SETLEASE
  const int fd = fdOf(file.handle);
  // The break is signalled with SIGIO unless told otherwise, and SIGIO ends a program
  // that has no handler for it; SIGURG is ignored unless one is set. The break is asked
  // for with F_GETLEASE, never waited for.
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return ReadLease::kUnavailable;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    file.leased = true;
    return ReadLease::kHeld;
  }
  // EAGAIN: open for writing somewhere; EACCES: another owner's file, without the
  // capability; EINVAL: a file system without leases (NFS, some FUSE).
  return errno == EAGAIN ? ReadLease::kWritersOpen : ReadLease::kUnavailable;
#else
  (void)file;
  return ReadLease::kUnavailable;
#endif
}

bool leaseBroken(const InputFile& file) {
  return file.leased && leaseBrokenOn(file.handle);
}

// The lease lasts to the exchange of names, which looks at it; closing the file lets it go.
void releaseSourceForReplacement(InputFile& /*source*/) {}

std::size_t raiseOpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? kManyFiles : static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t openFilesLeft() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kManyFiles;
  }
  // The descriptors held, as the system lists them; where it does not, the three
  // standard ones.
  std::size_t held = 3;
  if (DIR* own = ::opendir(kOwnDescriptors)) {
    held = 0;
    while (const dirent* entry = ::readdir(own)) {
      if (entry->d_name[0] != '.') ++held;
    }
    ::closedir(own);
    held = held > 0 ? held - 1 : 0;  // the listing's own descriptor
  }
  const auto max = static_cast<std::size_t>(limit.rlim_cur);
  return held >= max ? 0 : max - held;
}

Result<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fdOf(file.handle), buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    return systemError(file.path, errno);
  }
}

Result<void> host::beginNewFile(ReplacementState& file, const InputFile* source) {
  const Directory& dir = *file.dir;
  const int dirFd = dirFdOf(dir);
  if (source != nullptr) {
    struct stat st {};
    if (::fstat(fdOf(source->handle), &st) != 0) return systemError(file.shownPath, errno);
    // Only a regular file can be saved over by another program; a pipe's times change
    // as it is read.
    if (S_ISREG(st.st_mode)) {
      file.guarded = true;
      file.source = stampOf(st);
      if (source->leased) file.sourceLease = source->handle;
    }
  }
  struct stat existing {};
  bool missing = false;
  if (::fstatat(dirFd, file.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return systemError(file.shownPath, errno);
    missing = true;
  }
  // Renaming over a device or a FIFO would put a file in its place.
  if (!missing && isSpecial(existing.st_mode)) {
    return notRegularFile(file.shownPath, existing.st_mode);
  }
  if (!missing && S_ISDIR(existing.st_mode)) return systemError(file.shownPath, EISDIR);
#ifdef O_TMPFILE
  // Whether this process's descriptors can be linked by name does not change while it runs.
  static const bool canLinkUnnamed = ::access(kOwnDescriptors, X_OK) == 0;
  if (canLinkUnnamed) {
    // A file that does not exist yet is written without a name and linked in whole:
    // one directory entry, as a plain copy makes, and nothing left behind by a kill.
    const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.handle = fd;
      file.form = missing ? NewFileForm::kUnnamedNew : NewFileForm::kUnnamedReplacement;
      return {};
    }
    // A file system without unnamed files says so with one of these; then a named
    // temporary file as for a replacement. Any other failure is the directory's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return systemError(file.shownPath, errno);
    }
  }
#endif
  // O_EXCL after the removal: whatever is planted under the temporary name (a link
  // above all) is never opened or followed.
  ::unlinkat(dirFd, file.tempName.c_str(), 0);
  // Recorded before the name exists, so that no moment has it unrecorded.
  host::recordTemporaryName(dir.handle, file.tempName);
  const int fd = ::openat(dirFd, file.tempName.c_str(),
                          O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    const int errorNumber = errno;
    host::clearTemporaryName();
    return systemError(file.shownPath, errorNumber);
  }
  file.handle = fd;
  file.tempNamed = true;
  // Known now: the handler removes the name only while it is this file.
  if (struct stat st{}; ::fstat(fd, &st) == 0) {
    host::recordTemporaryIdentity(stampOf(st), file.source.value_or(FileStamp{}));
  }
  return {};
}

Result<std::size_t> host::writeSome(ReplacementState& file, std::string_view bytes) {
  for (;;) {
    const ssize_t count = ::write(fdOf(file.handle), bytes.data(), bytes.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return systemError(file.shownPath, errno);
  }
}

void startWriteback(ReplacementFile& file) {
#ifdef __linux__
  const NativeHandle handle = stateOf(file).handle;
  if (handle != kNoHandle) ::sync_file_range(fdOf(handle), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}

void host::abandon(ReplacementState& file) {
  if (file.handle != kNoHandle) {
    ::close(fdOf(file.handle));
    file.handle = kNoHandle;
  }
  // A file without a name goes with its descriptor.
  if (file.tempNamed) {
    ::unlinkat(dirFdOf(file), file.tempName.c_str(), 0);
    host::clearTemporaryName();
    file.tempNamed = false;
  }
}

Result<void> completeReplacement(ReplacementFile& replacement) {
  ReplacementState& file = stateOf(replacement);
  if (file.handle == kNoHandle || file.named) return host::notOpen(file.shownPath);
  if (file.completed) return {};
  const int tempFd = fdOf(file.handle);
  struct stat old {};
  // A new file has no old one whose owner and mode it should take, nor has a link that
  // the file replaces.
  if (file.form != NewFileForm::kUnnamedNew &&
      ::fstatat(dirFdOf(file), file.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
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
    file.attributesNotKept =
        copyExtendedAttributes(ownDescriptorPath(dirFdOf(file), file.name), file.shownPath, tempFd);
  }
  file.completed = true;
  return {};
}

Result<void> host::syncNewFile(ReplacementState& file) {
  // A failed fsync is final: the kernel may have dropped the unwritten pages, so a
  // retry could report success for data that is gone.
  if (::fsync(fdOf(file.handle)) != 0) return failReplacement(file, errno);
  return {};
}

Result<Committed> host::nameNewFile(ReplacementState& file) {
  const int dirFd = dirFdOf(file);
  Committed committed;
  committed.attributesNotKept = std::move(file.attributesNotKept);
  if (file.form == NewFileForm::kUnnamedNew && file.guarded && file.source) {
    // The file read or seen has gone since: whatever became of it was another program's.
    host::abandon(file);
    return host::leftAsItIs();
  }
  if (file.form == NewFileForm::kUnnamedNew) {
    if (linkIn(file, file.name)) {
      if (::close(fdOf(std::exchange(file.handle, kNoHandle))) != 0) {
        // A file that may not be whole must not stand under a name.
        const int errorNumber = errno;
        ::unlinkat(dirFd, file.name.c_str(), 0);
        return systemError(file.shownPath, errorNumber);
      }
      file.named = true;
      return committed;
    }
    if (errno != EEXIST) return failReplacement(file, errno);
    if (file.guarded) {
      // Another program put a file under the name since the look: it stays.
      host::abandon(file);
      return host::leftAsItIs();
    }
    // The name came into being meanwhile: the file is named as a temporary file and
    // renamed over it, as any replacement.
    file.form = NewFileForm::kUnnamedReplacement;
  }
  if (file.form == NewFileForm::kUnnamedReplacement) {
    // Named only now, for the rename; from here on it is a named temporary file.
    ::unlinkat(dirFd, file.tempName.c_str(), 0);
    struct stat own {};
    if (::fstat(fdOf(file.handle), &own) != 0) return failReplacement(file, errno);
    // Before the name exists, with the file's identity: from the exchange of names on,
    // the name holds another file, which the handler leaves alone.
    host::recordTemporaryName(file.dir->handle, file.tempName, stampOf(own),
                              file.source.value_or(FileStamp{}));
    if (!linkIn(file, file.tempName)) {
      const int errorNumber = errno;
      host::clearTemporaryName();
      return failReplacement(file, errorNumber);
    }
    file.tempNamed = true;
    file.form = NewFileForm::kNamed;
  }
  const int tempFd = fdOf(std::exchange(file.handle, kNoHandle));
  if (::close(tempFd) != 0) return failReplacement(file, errno);
  if (file.guarded) {
    // Another program (the BBS's own editor, a sysop saving a hand-made menu) may have
    // saved the file meanwhile, or be about to write it: its content is newer than ours,
    // so it stays.
    struct stat now {};
    const bool there = ::fstatat(dirFd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    const bool writerWaits = leaseBrokenOn(file.sourceLease);
    if (there != file.source.has_value() || (there && !(stampOf(now) == *file.source)) ||
        writerWaits) {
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
      file.named = true;
      if (exchanged.removalError != 0) {
        committed.oldNotRemoved =
            Warning{pathIn(*file.dir, file.tempName), std::strerror(exchanged.removalError)};
      }
      return committed;
    }
    if (exchanged.outcome == Exchange::kChanged) return host::leftAsItIs();
    if (exchanged.outcome == Exchange::kFailed) return failReplacement(file, exchanged.error);
  }
#endif
#ifdef RENAME_NOREPLACE
  if (file.guarded && !file.source) {
    // Nothing stood under the name: a file put there since stays.
    if (::renameat2(dirFd, file.tempName.c_str(), dirFd, file.name.c_str(), RENAME_NOREPLACE) ==
        0) {
      host::clearTemporaryName();
      file.tempNamed = false;
      file.named = true;
      return committed;
    }
    if (errno == EEXIST) {
      host::abandon(file);
      return host::leftAsItIs();
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return failReplacement(file, errno);
    }
  }
#endif
  if (::renameat(dirFd, file.tempName.c_str(), dirFd, file.name.c_str()) != 0) {
    return failReplacement(file, errno);
  }
  host::clearTemporaryName();
  file.tempNamed = false;
  file.named = true;
  return committed;
}

bool host::syncFileSystem(const Directory& dir) {
#ifdef __linux__
  return ::syncfs(dirFdOf(dir)) == 0;
#else
  (void)dir;
  return false;
#endif
}

Result<void> syncDirectory(const Directory& dir) {
  // Some file systems cannot sync a directory (EINVAL); the names stand either way.
  if (::fsync(dirFdOf(dir)) != 0 && errno != EINVAL) return systemError(dir.path, errno);
  return {};
}

namespace {

// Locks the lock file `name` in `dirFd`; errors name `shown`.
Result<DirectoryLock> lockAt(int dirFd, const char* name, const std::string& shown,
                             const DirectoryLock* held) {
  DirectoryLock lock;
  lock.path = shown;
  int fd = -1;
  // Twice at most: a link or a device under the name is removed and the file made again.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      // A directory is the sysop's, a FIFO may be another program's: both left alone.
      if (S_ISDIR(st.st_mode)) return systemError(lock.path, EISDIR);
      if (S_ISFIFO(st.st_mode)) return notRegularFile(lock.path, st.st_mode);
      // The link itself, never what it leads to.
      if (::unlinkat(dirFd, name, 0) != 0) return systemError(lock.path, errno);
    }
    // Read-only is enough for flock, and closing it can lose nothing.
    fd = ::openat(dirFd, name, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    // ELOOP: a link was made under the name since the look; looked at again.
    if (fd < 0 && errno != ELOOP) return systemError(lock.path, errno);
  }
  if (fd < 0) return systemError(lock.path, ELOOP);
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

}  // namespace

Result<DirectoryLock> tryLockDirectory(const Directory& dir, const DirectoryLock* held) {
  return lockAt(dirFdOf(dir), kLockFileName.data(), pathIn(dir, kLockFileName), held);
}

Result<void> removeFileIfPresent(const Directory& dir, std::string_view name) {
  if (::unlinkat(dirFdOf(dir), std::string(name).c_str(), 0) == 0) return {};
  // EISDIR: a directory of that name, which is left alone.
  if (errno == ENOENT || errno == EISDIR) return {};
  return systemError(pathIn(dir, name), errno);
}

void host::removeOnSignal(NativeHandle dir, const char* name, const FileStamp& identity,
                          const FileStamp& replaced) {
  if (identity.file != 0) {
    struct stat st {};
    if (::fstatat(fdOf(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool ours = static_cast<std::uint64_t>(st.st_dev) == identity.device &&
                      static_cast<std::uint64_t>(st.st_ino) == identity.file;
    // After the exchange the name holds the file read, which the program removes next;
    // any other file there (another program's save) stays.
    const FileStamp now = stampOf(st);
    const bool read = replaced.file != 0 && now.device == replaced.device &&
                      now.file == replaced.file && now.size == replaced.size &&
                      now.modifiedNs == replaced.modifiedNs;
    if (!ours && !read) return;
  }
  ::unlinkat(fdOf(dir), name, 0);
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
