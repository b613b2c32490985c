// Test helpers shared by every module's unit tests: a scratch directory, small file
// helpers, a file size limit, pseudo-terminals and pipes. The system calls behind them
// stay in the platform layer, so tests elsewhere need no system headers.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/native_handle.h"

namespace pw {

// A fresh directory under the system's temporary directory, removed with everything
// in it (read-only parts included) when the test ends. `path` is empty when it could
// not be made.
struct ScratchDir {
  std::string path;

  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  std::string file(std::string_view name) const { return joinPath(path, name); }
  // The directory, or `sub` in it, opened as the program opens the BBS's directories; a
  // Directory that holds nothing when it cannot be opened. Declared after the
  // ScratchDir, it is closed before the directory is removed.
  Directory open(std::string_view sub = {}) const {
    Result<Directory> dir = openDirectory(sub.empty() ? path : file(sub));
    return dir ? std::move(*dir) : Directory{};
  }
};

// The lock of the directory `path`, opened for it and closed again, as another copy of
// the program would take it; fails as openDirectory or tryLockDirectory does.
inline Result<DirectoryLock> lockDirectoryAt(const std::string& path,
                                             const DirectoryLock* held = nullptr) {
  Result<Directory> dir = openDirectory(path);
  if (!dir) return dir.error();
  return tryLockDirectory(*dir, held);
}

inline void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

// True when the tests run with the rights of the superuser, who ignores permission bits.
bool runningAsRoot();

// While alive, writes that would grow a file past `bytes` fail (EFBIG, also for root,
// unlike a read-only directory): the way the tests make a disk "full".
struct FileSizeLimit {
  std::uint64_t oldSoftLimit = 0;
  void (*oldHandler)(int) = nullptr;

  // False where the system has no such limit for a process (Windows); the tests that
  // need it skip there.
  static bool available();

  explicit FileSizeLimit(std::uint64_t bytes);
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit();
};

// While alive, the process may open no further file (its soft limit of open files is
// lowered to those open now): the way the tests run out of descriptors.
struct NoDescriptorsLeft {
  std::uint64_t oldSoftLimit = 0;

  // False where the system has no such limit for a process (Windows).
  static bool available();

  NoDescriptorsLeft();
  NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
  NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;
  ~NoDescriptorsLeft();
};

// An InputFile on the directory `dir`, whose reads fail (EISDIR): a read that fails in
// the middle of a file, for the readers' tests.
InputFile inputFileWithFailingReads(const std::string& dir);

// Windows under Wine only: a share of the test's own, `path` = \\localhost\NAME, which
// Wine finds as the directory NAME in the prefix's dosdevices\unc\localhost; removed
// with everything in it when the test ends. `path` is empty where it cannot be made.
struct WineShare {
  std::string path;
  std::wstring dir;  // the directory behind it, in the \\?\ form

  WineShare();
  WineShare(const WineShare&) = delete;
  WineShare& operator=(const WineShare&) = delete;
  ~WineShare();
};

// POSIX only, from here to processId: pseudo-terminals, child processes, signals, FIFOs.

// A pseudo-terminal: the program side (`slave`) and the side a terminal emulator would
// hold (`master`), 80 x 25 unless resized.
struct Pty {
  NativeHandle master = kNoHandle;
  NativeHandle slave = kNoHandle;
  std::string received;  // what the program side has written, as read so far

  Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty();

  void closeMaster();
  void resize(int columns, int lines) const;
  // Types `bytes` as keys; false when they could not all be written.
  bool type(std::string_view bytes) const;
  // Everything the program has written, read until `wanted` has come (or 10 seconds).
  std::string readUntil(std::string_view wanted);
};

// Both ends of a pipe, closed when done.
struct Pipe {
  NativeHandle readEnd = kNoHandle;
  NativeHandle writeEnd = kNoHandle;

  Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe();

  bool write(std::string_view bytes) const;
  void closeWrite();
  // Closes the write end, then reads to the end.
  std::string readAll();
};

// What a child process gave.
struct ProcessResult {
  int status = -1;  // exit status, 128 + signal when killed, -1 when it could not run
  std::string output;
  bool timedOut = false;
};

// Runs `args` (looked up in PATH) in `dir` (the current directory when empty) with
// `input` as its standard input and collects its standard output; standard error goes
// to the test's. A run that outlasts `budget` is killed.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& dir,
                         std::string_view input, std::chrono::milliseconds budget);

// This process's id.
long processId();

// Sends `signal` to the process `pid`; false when it could not be sent.
bool sendSignal(long pid, int signal);

// Makes a FIFO at `path`; false when it could not be made.
bool makeFifo(const std::string& path);

// Writes `bytes` into the FIFO `path` once a reader has opened it, then closes it;
// within `budget`. With `leaveRegularFile`, the FIFO's name is given to a regular file
// of the same bytes once the reader holds the FIFO, so that a later open of the name
// does not wait. Returns what went wrong, or "" when all was written.
std::string writeFifoWhenOpened(const std::string& path, std::string_view bytes,
                                std::chrono::milliseconds budget, bool leaveRegularFile = false);

}  // namespace pw
