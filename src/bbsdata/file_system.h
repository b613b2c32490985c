// The program's one file-system layer: every file the program opens, reads, writes,
// renames or removes goes through these functions, so failures are reported alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The host's separator between a directory and a file name.
inline constexpr char kPathSeparator = '/';

// A failure that must reach the operator: the file concerned and the system's reason
// (strerror text). Failures of a replacement name the file being replaced, not its
// temporary file, since that is the name the sysop knows.
struct FsError {
  std::string path;
  std::string reason;
  // The new content did take the file's place; only making that durable failed.
  bool fileReplaced = false;
};

// True when `path` names an existing directory (a link to one counts). False for "".
bool isDirectory(const std::string& path);

// True when `path` names an existing file that is not a directory. False for "".
bool isFile(const std::string& path);

// `dir` + the host separator + `name`.
std::string joinPath(std::string_view dir, std::string_view name);

// The last component of `path`: the file name after its last separator.
std::string_view fileNameOf(std::string_view path);

// `path` without one trailing host separator (a separator before it stays).
std::string removeTrailingSeparator(std::string path);

// The path under which the fixed file `name` is found in `dir`: the exact name when
// that entry exists, else the entry whose name matches ignoring ASCII case, else the
// exact name (so the caller's existence test fails on it). When several entries match
// ignoring case and none exactly, the first in byte order of their names is taken, so
// the choice does not depend on the order the directory lists them in.
std::string findFile(const std::string& dir, std::string_view name);

// The names of the entries of `dir` (without "." and ".."), in byte order; empty when
// it cannot be listed. For callers that look up many names in one directory.
std::vector<std::string> listDirectory(const std::string& dir);

// findFile for a directory already listed by listDirectory: the exact name when that
// entry exists now, else the first of `names` that matches ignoring ASCII case, else
// the exact name. Saves reading the directory again for every name looked up.
std::string findListedFile(const std::string& dir, const std::vector<std::string>& names,
                           std::string_view name);

// A file open for reading; closed by the destructor.
struct InputFile {
  int fd = -1;
  std::string path;

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();
};

// Opens `path` for reading into `file`. Fails (file missing, a directory, access
// refused) with the path and the system's reason.
std::optional<FsError> openForReading(const std::string& path, InputFile& file);

// Reads up to `size` bytes into `buffer`, retrying on EINTR. Returns the count read
// (0 at the end of the file), or nullopt after setting `error` when the read fails.
std::optional<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size,
                                    FsError& error);

// A file being replaced: its new content goes to a temporary file beside it, which
// takes the final name in one rename when complete. The destructor removes the
// temporary file when the replacement was not committed, so a failure leaves the old
// file whole and no temporary file behind. `tempPath` is emptied once the temporary
// file is gone (removed after a failure, or renamed).
struct ReplacementFile {
  int fd = -1;
  std::string finalPath;  // the file that is replaced (a link's target when it is a link)
  std::string tempPath;
  bool committed = false;

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ~ReplacementFile();
};

// Starts replacing `finalPath`. When it is a symbolic link, the file it leads to is
// replaced and the link stays. The temporary file is `tempName` in the directory of
// the file replaced; a left-over file of that name is removed first and the new one is
// created exclusively, so nothing planted under that name is followed. Fails, naming
// the file to be replaced, when the temporary file cannot be created.
std::optional<FsError> beginReplacement(const std::string& finalPath, std::string_view tempName,
                                        ReplacementFile& file);

// Writes all of `bytes` to the temporary file (short writes and EINTR handled).
// Fails with the replaced file's path and the system's reason (ENOSPC, EIO, ...); the
// temporary file is then already removed and the replacement cannot be committed.
std::optional<FsError> writeAll(ReplacementFile& file, std::string_view bytes);

// Asks the system to start writing the temporary file's bytes so far to disk, without
// waiting, so that a durable commit's fsync finds little left to do. Only a hint: it
// does nothing where the system has no such call, and it reports nothing (a failed
// write still surfaces at the commit's fsync).
void startWriteback(ReplacementFile& file);

// Finishes the replacement: gives the temporary file the old file's permission bits
// (and owner, when run as root), fsyncs it when `durable`, closes it (checked), renames
// it over the final name in one step, and fsyncs the directory when `durable`. On any
// failure before the rename the old file is untouched, the temporary file is removed
// and the error names the file and the reason. A failed directory sync after the
// rename is reported too, with `committed` and the error's `fileReplaced` true: the
// new content is in place but may not survive a crash.
std::optional<FsError> commitReplacement(ReplacementFile& file, bool durable);

// Removes `path` if it exists; used for left-over temporary files.
void removeFileIfPresent(const std::string& path);

}  // namespace pw
