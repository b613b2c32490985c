// LD_PRELOAD shim for the failing-call tests: makes the Nth call of one kind on the
// program's BBS or display files fail, so every failure path runs in the real program.
//
// Environment:
//   PW_FAIL_PATH   only calls on paths containing this text (and on the descriptors
//                  opened from them) are counted; the console's reads and writes never are,
//                  nor the opens of directories (made once, at start-up)
//   PW_FAIL_CALL   open, read, write, fsync, close (of a file opened for writing),
//                  rename (renameat and renameat2 too), fchmod, fchown, link (linkat, of a
//                  file made without a name), fsetxattr, listxattr or getxattr (each with
//                  its l- and f- forms), syncfs, unlink (unlinkat too), stat (fstatat: a
//                  look at a name), or list (the
//                  listing of a directory, counted as it begins, fdopendir: its first
//                  readdir fails, as a disk that fails halfway through the list)
//   PW_FAIL_NTH    which counted call of that kind fails (1 = the first)
//   PW_FAIL_ERRNO  ENOSPC, EIO, EFBIG, EACCES or ENOTSUP; SHORT writes half and fails the next
//                  write on that descriptor with ENOSPC (a disk filling up); SHORTOK only
//                  writes half, which the program must simply continue
//                  TOUCH does not fail the call: it first appends PW_FAIL_TOUCH_TEXT
//                  to the file PW_FAIL_TOUCH, as another program saving it would, and
//                  runs the shell command PW_FAIL_RUN (without the shim) to its end
//                  RUN does not fail the call either: it only runs PW_FAIL_RUN first, as
//                  another program acting at that moment would (a link planted at an open)
//   PW_FAIL_RAISE  TERM or INT: right after the call counted as PW_FAIL_NTH returns
//                  (open, write, rename or link), that signal is raised, for a
//                  signal at an exact point
//   PW_FAIL_TRACE  file that gets, at exit, one "kind count" line per kind and
//                  "injected" when the failure was made
//   PW_FAIL_LOG    file that gets one line per counted call, in order: the kind and
//                  the path (both paths for rename; for a link the name given and the
//                  file linked). A file made without a name (O_TMPFILE) is known as
//                  "(unnamed#N)", N counting such files from 1: its open is logged as
//                  the directory and that, its other calls under "DIR/(unnamed#N)".
//                  Writes are logged as well as counted.
//   PW_FAIL_SYNCFS EIO: every syncfs fails so, as after a failed write-back anywhere
//                  on the file system (the PW_FAIL_CALL failure comes on top)
//   PW_FAIL_UNNAMED  EOPNOTSUPP: every open that would make a file without a name
//                  fails so, as on file systems that have none (bindfs, fuse-overlayfs)
//   PW_FAIL_EXCHANGE EINVAL: every exchange of two names (renameat2 with
//                  RENAME_EXCHANGE) on a counted path fails so, as on file systems that
//                  cannot exchange names (vfat, network shares); counted and logged as
//                  a rename
//   PW_FAIL_LEASE  EACCES: every read lease asked for (fcntl F_SETLEASE) is refused so, as
//                  for a file of another owner or on a file system without leases
//   PW_FAIL_XATTRS ENOTSUP: every extended-attribute call on a counted path or descriptor
//                  fails so, as on file systems that have none (vfat, some network shares)
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum Kind {
  kOpen,
  kRead,
  kWrite,
  kFsync,
  kClose,
  kRename,
  kFchmod,
  kFchown,
  kLink,
  kFsetxattr,
  kListxattr,
  kGetxattr,
  kSyncfs,
  kUnlink,
  kList,
  kStat,
  kKindCount
};
constexpr const char* kKindNames[kKindCount] = {
    "open", "read",      "write",     "fsync",    "close",  "rename", "fchmod", "fchown",
    "link", "fsetxattr", "listxattr", "getxattr", "syncfs", "unlink", "list",   "stat"};
constexpr int kMaxFd = 4096;
constexpr int kShortOnly = -1;
constexpr int kShortThenFull = -2;
constexpr int kTouch = -3;
constexpr int kRun = -4;
constexpr int kMaxPath = 512;

struct ShimState {
  bool ready = false;
  const char* pathPart = nullptr;
  int failKind = -1;
  long failNth = 0;
  int failErrno = 0;
  const char* tracePath = nullptr;
  long counts[kKindCount] = {};
  bool injected = false;
  bool tracked[kMaxFd] = {};
  bool writable[kMaxFd] = {};  // a failed close loses data only on a file being written
  bool fullAfterShort[kMaxFd] = {};
  bool listingFails[kMaxFd] = {};     // the next readdir of this directory fails
  char paths[kMaxFd][kMaxPath] = {};  // what each tracked descriptor was opened as
  int logFd = -1;
  int raiseSignal = 0;    // PW_FAIL_RAISE
  int unnamedErrno = 0;   // PW_FAIL_UNNAMED
  int xattrErrno = 0;     // PW_FAIL_XATTRS
  int syncfsErrno = 0;    // PW_FAIL_SYNCFS
  int exchangeErrno = 0;  // PW_FAIL_EXCHANGE
  int leaseErrno = 0;     // PW_FAIL_LEASE
  int unnamedFiles = 0;   // files made without a name so far
};
ShimState state;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void setUp() {
  if (state.ready) return;
  state.ready = true;
  state.pathPart = getenv("PW_FAIL_PATH");
  state.tracePath = getenv("PW_FAIL_TRACE");
  if (const char* call = getenv("PW_FAIL_CALL")) {
    for (int k = 0; k < kKindCount; ++k) {
      if (strcmp(call, kKindNames[k]) == 0) state.failKind = k;
    }
  }
  if (const char* nth = getenv("PW_FAIL_NTH")) state.failNth = strtol(nth, nullptr, 10);
  if (const char* name = getenv("PW_FAIL_ERRNO")) {
    if (strcmp(name, "ENOSPC") == 0) state.failErrno = ENOSPC;
    if (strcmp(name, "EIO") == 0) state.failErrno = EIO;
    if (strcmp(name, "EFBIG") == 0) state.failErrno = EFBIG;
    if (strcmp(name, "EACCES") == 0) state.failErrno = EACCES;
    if (strcmp(name, "ENOTSUP") == 0) state.failErrno = ENOTSUP;
    if (strcmp(name, "SHORTOK") == 0) state.failErrno = kShortOnly;
    if (strcmp(name, "SHORT") == 0) state.failErrno = kShortThenFull;
    if (strcmp(name, "TOUCH") == 0) state.failErrno = kTouch;
    if (strcmp(name, "RUN") == 0) state.failErrno = kRun;
  }
  if (const char* name = getenv("PW_FAIL_RAISE")) {
    if (strcmp(name, "TERM") == 0) state.raiseSignal = SIGTERM;
    if (strcmp(name, "INT") == 0) state.raiseSignal = SIGINT;
  }
  if (const char* name = getenv("PW_FAIL_UNNAMED")) {
    if (strcmp(name, "EOPNOTSUPP") == 0) state.unnamedErrno = EOPNOTSUPP;
  }
  if (const char* name = getenv("PW_FAIL_XATTRS")) {
    if (strcmp(name, "ENOTSUP") == 0) state.xattrErrno = ENOTSUP;
  }
  if (const char* name = getenv("PW_FAIL_EXCHANGE")) {
    if (strcmp(name, "EINVAL") == 0) state.exchangeErrno = EINVAL;
  }
  if (const char* name = getenv("PW_FAIL_SYNCFS")) {
    if (strcmp(name, "EIO") == 0) state.syncfsErrno = EIO;
  }
  if (const char* name = getenv("PW_FAIL_LEASE")) {
    if (strcmp(name, "EACCES") == 0) state.leaseErrno = EACCES;
  }
  if (const char* log = getenv("PW_FAIL_LOG")) {
    static auto realOpen = next<int (*)(int, const char*, int, ...)>("openat");
    state.logFd = realOpen(AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

void writeThrough(int fd, const char* text) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (real(fd, text, strlen(text)) < 0) {
    // A test helper: the test sees the missing line.
  }
}

void logCall(int kind, const char* path, const char* other = nullptr) {
  if (state.logFd < 0) return;
  char line[3 * kMaxPath];
  snprintf(line, sizeof line, "%s %s%s%s\n", kKindNames[kind], path != nullptr ? path : "?",
           other != nullptr ? " " : "", other != nullptr ? other : "");
  writeThrough(state.logFd, line);
}

// PW_FAIL_RUN, as another program at work meanwhile: a shell without the shim.
// Another program that opens a file for writing while the program holds a read lease on
// it waits until the lease goes, or until the system breaks it after its lease-break
// time. Run inside the program's own call, it would wait that long: the leases are
// broken then, as when that time has passed, and the program finds them gone.
void breakLeases() {
  static auto real = next<int (*)(int, int, ...)>("fcntl");
  // A lease being broken shows as none: every descriptor is let go.
  for (int fd = 0; fd < kMaxFd; ++fd) real(fd, F_SETLEASE, F_UNLCK);
}

// How long the command may run before it is taken to wait for a lease.
constexpr int kCommandWaitMs = 500;

void runCommand() {
  const char* command = getenv("PW_FAIL_RUN");
  if (command == nullptr) return;
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("LD_PRELOAD");
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return;
  int status = 0;
  for (int waited = 0; waited < kCommandWaitMs; waited += 5) {
    if (waitpid(child, &status, WNOHANG) == child) return;
    usleep(5000);
  }
  breakLeases();
  waitpid(child, &status, 0);
}

// Another program saving the file: appends the given text to it.
void touchFile() {
  runCommand();
  const char* path = getenv("PW_FAIL_TOUCH");
  const char* text = getenv("PW_FAIL_TOUCH_TEXT");
  if (path == nullptr || text == nullptr) return;
  static auto realOpen = next<int (*)(int, const char*, int, ...)>("openat");
  static auto realClose = next<int (*)(int)>("close");
  int fd = realOpen(AT_FDCWD, path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0 && errno == EWOULDBLOCK) {
    breakLeases();
    fd = realOpen(AT_FDCWD, path, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
  } else if (fd >= 0) {
    // Its writes wait as another program's would (a FIFO read only after a look).
    static auto realFcntl = next<int (*)(int, int, ...)>("fcntl");
    realFcntl(fd, F_SETFL, realFcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) return;
  writeThrough(fd, text);
  realClose(fd);
}

// The program reaches a file in a directory it holds through /proc/self/fd/N/NAME:
// counted as the directory's path and the name.
constexpr char kOwnDescriptors[] = "/proc/self/fd/";

bool pathCounts(const char* path) {
  setUp();
  if (path == nullptr || state.pathPart == nullptr) return false;
  if (strncmp(path, kOwnDescriptors, sizeof kOwnDescriptors - 1) == 0) {
    char* rest = nullptr;
    const long fd = strtol(path + sizeof kOwnDescriptors - 1, &rest, 10);
    if (fd >= 0 && fd < kMaxFd && *rest == '/') {
      char buffer[kMaxPath];
      // A path cut to the buffer is still matched on what it holds.
      if (snprintf(buffer, sizeof buffer, "%s%s", state.paths[fd], rest) < 0) return false;
      return strstr(buffer, state.pathPart) != nullptr;
    }
  }
  return strstr(path, state.pathPart) != nullptr;
}

// After the call made at the point: PW_FAIL_RAISE's signal, once.
void raiseIfDue() {
  if (state.injected && state.raiseSignal != 0) {
    const int signalNumber = state.raiseSignal;
    state.raiseSignal = 0;
    raise(signalNumber);
  }
}

// The real call's result, with PW_FAIL_RAISE's signal after it when it was the point.
template <typename T>
T afterCall(T result) {
  const int saved = errno;
  raiseIfDue();
  errno = saved;
  return result;
}

bool fdCounts(int fd) {
  setUp();
  return fd >= 0 && fd < kMaxFd && state.tracked[fd];
}

// Counts one call of `kind`; true when this is the call to fail. In TOUCH and RUN modes
// that call is not failed: the file is changed or the command run, and the call goes on.
bool shouldFail(Kind kind) {
  ++state.counts[kind];
  if (state.failKind == kind && state.counts[kind] == state.failNth && !state.injected) {
    state.injected = true;
    if (state.failErrno == kTouch) {
      touchFile();
      return false;
    }
    if (state.failErrno == kRun) {
      runCommand();
      return false;
    }
    return true;
  }
  return false;
}

const char* pathOf(int fd) {
  return fd >= 0 && fd < kMaxFd ? state.paths[fd] : "?";
}

// The name of the next file made without a name: "(unnamed#N)".
void nextUnnamedLabel(char* label, size_t size) {
  snprintf(label, size, "(unnamed#%d)", ++state.unnamedFiles);
}

void track(int fd, const char* path, int flags, const char* unnamedLabel) {
  if (fd >= 0 && fd < kMaxFd) {
    state.tracked[fd] = pathCounts(path);
    state.writable[fd] = (flags & (O_WRONLY | O_RDWR)) != 0;
    state.fullAfterShort[fd] = false;
    // A file made without a name is known by its directory and its number. A path
    // longer than the record is cut; the tests' paths are short.
    constexpr int kRoom = kMaxPath - static_cast<int>(sizeof "/(unnamed#99999)");
    snprintf(state.paths[fd], kMaxPath, "%.*s%s%s", kRoom, path != nullptr ? path : "",
             unnamedLabel != nullptr ? "/" : "", unnamedLabel != nullptr ? unnamedLabel : "");
  }
}

// The path a call on `path` in the directory open as `dirFd` reaches, in `buffer`: the
// program names its files from the directories it holds open.
const char* pathAt(int dirFd, const char* path, char* buffer) {
  if (path == nullptr || path[0] == '/' || dirFd == AT_FDCWD || dirFd < 0 || dirFd >= kMaxFd) {
    return path;
  }
  if (strcmp(path, ".") == 0) return state.paths[dirFd];
  // Cut where it would pass the buffer; the tests' paths are short.
  const size_t dirLength = strnlen(state.paths[dirFd], kMaxPath - 2);
  const size_t nameLength = strnlen(path, kMaxPath - 2 - dirLength);
  memcpy(buffer, state.paths[dirFd], dirLength);
  buffer[dirLength] = '/';
  memcpy(buffer + dirLength + 1, path, nameLength);
  buffer[dirLength + 1 + nameLength] = '\0';
  return buffer;
}

int openThrough(int (*real)(int, const char*, int, mode_t), int dirFd, const char* name, int flags,
                mode_t mode) {
  setUp();
  char buffer[kMaxPath];
  const char* path = pathAt(dirFd, name, buffer);
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  // O_TMPFILE holds O_DIRECTORY's bit: a file made without a name counts.
  const bool directory = (flags & O_DIRECTORY) != 0 && !unnamed;
  char label[32] = {};
  if (pathCounts(path) && !directory) {
    if (unnamed) nextUnnamedLabel(label, sizeof label);
    logCall(kOpen, path, unnamed ? label : nullptr);
    if (shouldFail(kOpen)) {
      errno = state.failErrno > 0 ? state.failErrno : EIO;
      return -1;
    }
    if (unnamed && state.unnamedErrno != 0) {
      errno = state.unnamedErrno;
      return -1;
    }
  }
  const int fd = afterCall(real(dirFd, name, flags, mode));
  track(fd, path, flags, unnamed && label[0] != '\0' ? label : nullptr);
  return fd;
}

int realOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dirFd, path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// An extended-attribute call of `kind` that counts: true when it is to fail, with
// errno set. A file system without extended attributes fails every one.
bool xattrCallFails(Kind kind, bool counts) {
  if (!counts) return false;
  if (state.xattrErrno != 0) {
    errno = state.xattrErrno;
    return true;
  }
  if (!shouldFail(kind)) return false;
  errno = state.failErrno > 0 ? state.failErrno : EIO;
  return true;
}

// True once for the first readdir of a listing made to fail.
bool listingFailsNow(DIR* stream) {
  const int fd = dirfd(stream);
  if (fd < 0 || fd >= kMaxFd || !state.listingFails[fd]) return false;
  state.listingFails[fd] = false;
  errno = state.failErrno > 0 ? state.failErrno : EIO;
  return true;
}

// Counts and logs a call of `kind` on `name` in `dirFd` when its path counts; true, with
// errno set, when it is the call to fail.
bool nameCallFails(Kind kind, int dirFd, const char* name) {
  setUp();
  char buffer[kMaxPath];
  const char* path = pathAt(dirFd, name, buffer);
  if (!pathCounts(path)) return false;
  logCall(kind, path);
  if (!shouldFail(kind)) return false;
  errno = state.failErrno > 0 ? state.failErrno : EIO;
  return true;
}

// A look at `name` in `dirFd` through `real`, failed when it is the call to fail.
template <typename Stat>
int statThrough(int (*real)(int, const char*, Stat*, int), int dirFd, const char* name, Stat* st,
                int flags) {
  if (nameCallFails(kStat, dirFd, name)) return -1;
  return real(dirFd, name, st, flags);
}

struct TraceAtExit {
  ~TraceAtExit() {
    if (state.tracePath == nullptr) return;
    FILE* out = fopen(state.tracePath, "w");
    if (out == nullptr) return;
    for (int k = 0; k < kKindCount; ++k) fprintf(out, "%s %ld\n", kKindNames[k], state.counts[k]);
    if (state.injected) fputs("injected\n", out);
    fclose(out);
  }
};
TraceAtExit traceAtExit;

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openThrough(realOpenAt, AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openThrough(realOpenAt, AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openThrough(realOpenAt, dirFd, path, flags, mode);
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openThrough(realOpenAt, dirFd, path, flags, mode);
}

int __open_2(const char* path, int flags) {
  return openThrough(realOpenAt, AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
  return openThrough(realOpenAt, AT_FDCWD, path, flags, 0);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  if (fdCounts(fd) && shouldFail(kRead)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!fdCounts(fd)) return real(fd, buffer, size);
  logCall(kWrite, pathOf(fd));
  if (state.fullAfterShort[fd]) {
    ++state.counts[kWrite];
    errno = ENOSPC;
    return -1;
  }
  if (shouldFail(kWrite)) {
    if (state.failErrno > 0) {
      errno = state.failErrno;
      return -1;
    }
    if (state.failErrno == kShortThenFull) state.fullAfterShort[fd] = true;
    return real(fd, buffer, size > 1 ? size / 2 : size);
  }
  return afterCall(real(fd, buffer, size));
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (fdCounts(fd)) logCall(kFsync, pathOf(fd));
  if (fdCounts(fd) && shouldFail(kFsync)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return real(fd);
}

// Any descriptor on the file system stands for all of it: counted when it is one of
// the program's files.
// The commands of fcntl take an int or a pointer, both passed as a pointer's width here.
using Fcntl = int (*)(int, int, void*);

int fcntlThrough(Fcntl real, int fd, int cmd, void* arg) {
  setUp();
  if (cmd == F_SETLEASE && state.leaseErrno != 0) {
    errno = state.leaseErrno;
    return -1;
  }
  return real(fd, cmd, arg);
}

int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  static auto real = next<Fcntl>("fcntl");
  return fcntlThrough(real, fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  static auto real = next<Fcntl>("fcntl64");
  return fcntlThrough(real, fd, cmd, arg);
}

int syncfs(int fd) {
  static auto real = next<int (*)(int)>("syncfs");
  if (!fdCounts(fd)) return real(fd);
  logCall(kSyncfs, pathOf(fd));
  if (shouldFail(kSyncfs) || state.syncfsErrno != 0) {
    errno = state.syncfsErrno != 0 ? state.syncfsErrno
            : state.failErrno > 0  ? state.failErrno
                                   : EIO;
    return -1;
  }
  return real(fd);
}

int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  const bool counted = fdCounts(fd) && state.writable[fd];
  if (counted) logCall(kClose, pathOf(fd));
  if (fd >= 0 && fd < kMaxFd) state.tracked[fd] = false;
  // Linux frees the descriptor even when close reports an error.
  const int result = real(fd);
  if (counted && shouldFail(kClose)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return result;
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (pathCounts(from) || pathCounts(to)) logCall(kRename, from, to);
  if ((pathCounts(from) || pathCounts(to)) && shouldFail(kRename)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return afterCall(real(from, to));
}

// The exchange of two names counts as a rename.
int renameat2(int fromDir, const char* fromName, int toDir, const char* toName,
              unsigned int flags) {
  static auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  char fromBuffer[kMaxPath];
  char toBuffer[kMaxPath];
  const char* from = pathAt(fromDir, fromName, fromBuffer);
  const char* to = pathAt(toDir, toName, toBuffer);
  const bool counts = pathCounts(from) || pathCounts(to);
  if (counts) logCall(kRename, from, to);
  if (counts && shouldFail(kRename)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
#ifdef RENAME_EXCHANGE
  if (counts && (flags & RENAME_EXCHANGE) != 0 && state.exchangeErrno != 0) {
    errno = state.exchangeErrno;
    return -1;
  }
#endif
  return afterCall(real(fromDir, fromName, toDir, toName, flags));
}

int renameat(int fromDir, const char* fromName, int toDir, const char* toName) {
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  char fromBuffer[kMaxPath];
  char toBuffer[kMaxPath];
  const char* from = pathAt(fromDir, fromName, fromBuffer);
  const char* to = pathAt(toDir, toName, toBuffer);
  if (pathCounts(from) || pathCounts(to)) logCall(kRename, from, to);
  if ((pathCounts(from) || pathCounts(to)) && shouldFail(kRename)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return afterCall(real(fromDir, fromName, toDir, toName));
}

int unlinkat(int dirFd, const char* name, int flags) {
  static auto real = next<int (*)(int, const char*, int)>("unlinkat");
  if (nameCallFails(kUnlink, dirFd, name)) return -1;
  return afterCall(real(dirFd, name, flags));
}

int fstatat(int dirFd, const char* name, struct stat* st, int flags) {
  static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return statThrough(real, dirFd, name, st, flags);
}

int fstatat64(int dirFd, const char* name, struct stat64* st, int flags) {
  static auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return statThrough(real, dirFd, name, st, flags);
}

int unlink(const char* path) {
  return unlinkat(AT_FDCWD, path, 0);
}

DIR* fdopendir(int fd) {
  static auto real = next<DIR* (*)(int)>("fdopendir");
  setUp();
  DIR* stream = real(fd);
  if (stream != nullptr && fd >= 0 && fd < kMaxFd && pathCounts(state.paths[fd])) {
    logCall(kList, state.paths[fd]);
    state.listingFails[fd] = shouldFail(kList);
  }
  return stream;
}

dirent* readdir(DIR* stream) {
  static auto real = next<dirent* (*)(DIR*)>("readdir");
  return listingFailsNow(stream) ? nullptr : real(stream);
}

dirent64* readdir64(DIR* stream) {
  static auto real = next<dirent64* (*)(DIR*)>("readdir64");
  return listingFailsNow(stream) ? nullptr : real(stream);
}

int linkat(int fromDir, const char* from, int toDir, const char* toName, int flags) {
  static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  char buffer[kMaxPath];
  setUp();
  const char* to = pathAt(toDir, toName, buffer);
  if (pathCounts(to)) {
    int linkedFd = -1;
    if (sscanf(from, "/proc/self/fd/%d", &linkedFd) == 1) {
      logCall(kLink, to, pathOf(linkedFd));
    } else {
      logCall(kLink, to, from);
    }
    if (shouldFail(kLink)) {
      errno = state.failErrno > 0 ? state.failErrno : EIO;
      return -1;
    }
  }
  return afterCall(real(fromDir, from, toDir, toName, flags));
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  if (xattrCallFails(kFsetxattr, fdCounts(fd))) return -1;
  return real(fd, name, value, size, flags);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
  static auto real = next<ssize_t (*)(const char*, char*, size_t)>("listxattr");
  if (xattrCallFails(kListxattr, pathCounts(path))) return -1;
  return real(path, list, size);
}

ssize_t llistxattr(const char* path, char* list, size_t size) {
  static auto real = next<ssize_t (*)(const char*, char*, size_t)>("llistxattr");
  if (xattrCallFails(kListxattr, pathCounts(path))) return -1;
  return real(path, list, size);
}

ssize_t flistxattr(int fd, char* list, size_t size) {
  static auto real = next<ssize_t (*)(int, char*, size_t)>("flistxattr");
  if (xattrCallFails(kListxattr, fdCounts(fd))) return -1;
  return real(fd, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  static auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
  if (xattrCallFails(kGetxattr, pathCounts(path))) return -1;
  return real(path, name, value, size);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
  static auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("lgetxattr");
  if (xattrCallFails(kGetxattr, pathCounts(path))) return -1;
  return real(path, name, value, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  static auto real = next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr");
  if (xattrCallFails(kGetxattr, fdCounts(fd))) return -1;
  return real(fd, name, value, size);
}

int fchmod(int fd, mode_t mode) {
  static auto real = next<int (*)(int, mode_t)>("fchmod");
  if (fdCounts(fd) && shouldFail(kFchmod)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  static auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
  if (fdCounts(fd) && shouldFail(kFchown)) {
    errno = state.failErrno > 0 ? state.failErrno : EIO;
    return -1;
  }
  return real(fd, owner, group);
}

}  // extern "C"
