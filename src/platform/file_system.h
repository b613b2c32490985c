// The program's one file-system layer: every file the program opens, reads, writes,
// renames or removes goes through these functions, so failures are reported alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/fixed_names.h"
#include "platform/native_handle.h"
#include "platform/result.h"

namespace pw {

// The host's separator between a directory and a file name, and every character the
// host takes as one (Windows takes '/' too).
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Characters beside the separators and control bytes that the host refuses in a file
// name.
#ifdef _WIN32
inline constexpr std::string_view kRefusedNameChars = "<>:\"|?*";
#else
inline constexpr std::string_view kRefusedNameChars = "";
#endif

// The longest file name (one path component), in bytes, that the file systems of a BBS
// host take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `dir` + the host separator + `name`.
std::string joinPath(std::string_view dir, std::string_view name);

// The last component of `path`: the file name after its last separator.
std::string_view fileNameOf(std::string_view path);

// The directory part of `path`: what comes before its last separator (a root, or a
// drive's root, keeps its separator); "." when it has none.
std::string parentDirectory(std::string_view path);

// `path` without one trailing host separator (a separator before it stays).
std::string removeTrailingSeparator(std::string path);

// True when `path` names its place without the current directory: on POSIX it starts
// with '/'; on Windows it is a drive path ("C:\x"), a path from the root of the current
// drive ("\x") or a share ("\\server\share\x"). "C:x", from drive C's own current
// directory, is not.
bool isAbsolutePath(std::string_view path);

// True for the Windows forms that lean on the current drive or its directory: "\x"
// (the current drive's root) and "C:x" (drive C's current directory). Always false on
// POSIX.
bool leansOnCurrentDrive(std::string_view path);

// `path` as read in a file in `dir` (PNLWRT.CFG): an absolute path as it stands; "\x"
// on the drive (or share) of `dir`, as it stands when `dir` names none; "C:x" from
// `dir` when `dir` is on drive C, else from C's root ("C:\x"); any other `dir` + the
// separator + `path`. `dir` is best named from the root for the Windows forms.
std::string pathFromDirectory(std::string_view dir, std::string_view path);

// The entries of one directory as read once, for callers that look up many names in it.
struct DirectoryListing {
  std::vector<std::string> names;  // without "." and "..", in byte order
};

// Adds `name` (a file just made in the directory) to the listing, so that a later name
// differing only in case finds it.
void addListedName(DirectoryListing& listing, std::string_view name);

// A file open for reading; closed by the destructor.
struct InputFile {
  NativeHandle handle = kNoHandle;
  std::string path;
  bool leased = false;  // a read lease was taken on it (takeReadLease)

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();
};

// Whether a FIFO or a device may be read as a file: never for the BBS's files and the
// program's own, which a FIFO would block and a device fill without end; a viewer may.
enum class SpecialFiles { kRefused, kRead };

// Opens `path` for reading. Fails with the path, the system's reason and its kind:
// kNotFound, kIsDirectory, kAccessRefused, kInUse or kOther; with `kRefused`, a FIFO, a
// device or a socket (or a link to one) fails at once as kNotRegular, without blocking.
Result<InputFile> openForReading(const std::string& path,
                                 SpecialFiles special = SpecialFiles::kRefused);

// Memory a file is read into, aligned to the processor's cache line: the system copies
// into a buffer that is not several times slower on some machines (four times, where
// the allocator gives large blocks 16 bytes past a page's start).
struct ReadBuffer {
  explicit ReadBuffer(std::size_t size);
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  ReadBuffer(ReadBuffer&&) = default;
  ReadBuffer& operator=(ReadBuffer&&) = default;

  char* data() { return start_; }
  std::size_t size() const { return size_; }

 private:
  std::vector<char> storage_;
  char* start_ = nullptr;
  std::size_t size_ = 0;
};

// Reads up to `size` bytes into `buffer`, retrying on interruption. Returns the count
// read (0 at the end of the file); fails with the file's path and the system's reason.
Result<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size);

// The bytes of a file read from its start, up to a limit.
struct FileBytes {
  std::string bytes;
  bool truncated = false;  // the file holds more than the limit; `bytes` is its first part
};

// Reads `path` whole, or its first `limit` bytes when it is longer. Fails as
// openForReading does, or with the reason a read failed.
Result<FileBytes> readFileUpTo(const std::string& path, std::size_t limit,
                               SpecialFiles special = SpecialFiles::kRefused);

// What the system tells of an existing file (a link's target) without opening it.
struct FileFacts {
  std::uint64_t size = 0;
  // Marked so that it is kept as it is: on Windows the read-only attribute (DOS's
  // ATTRIB +R); on POSIX no write permission for its owner (chmod a-w or u-w).
  bool readOnly = false;
  // The name is a symbolic link (the facts above are of where it leads, when anything
  // is there).
  bool link = false;
  // For a link: where it leads as it says, a relative target taken from the link's
  // directory (its path as opened); empty when that cannot be read.
  std::string linkTarget;
  // The names the file has (hard links); 1 where the host does not tell.
  std::uint64_t links = 1;
};

// What identifies a file's content as it was read: the file itself, its size, its time
// of last change and its mode. Another program's save changes at least one of them, a
// sysop's chmod or ATTRIB the mode and the time its facts changed.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  // When its data or its facts (mode, owner, links, a rename) last changed; 0 where the
  // host does not tell.
  std::int64_t changedNs = 0;
  // POSIX: the file's type and permission bits; Windows: its read-only attribute.
  std::uint32_t mode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// True when `a` and `b` are the same file with the same size, time of last write and
// mode, whatever their times of change: a rename, such as an exchange of names, moves
// that time and nothing else.
bool sameFileAndContent(const FileStamp& a, const FileStamp& b);

// What a host keeps of an open directory beside its handle; the host's own.
struct DirectoryState;

// A directory held open from the moment it is opened to the end of the program: every
// later call on a file in it goes through this handle, so the program reads and writes
// only in the directory it opened, whatever becomes of the path meanwhile (renamed,
// replaced by a link). On Windows the directory cannot be renamed or removed while it
// is held. Closed by the destructor.
struct Directory {
  NativeHandle handle = kNoHandle;
  std::string path;                       // as it was opened, for messages
  std::unique_ptr<DirectoryState> state;  // the host's own record of it, where it keeps one

  Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  ~Directory();
};

// Opens the directory `path`; links in the path are followed, this once. Fails with the
// path, the system's reason and its kind: kNotFound when nothing is there (or a part of
// the path is not a directory), kNotDirectory when a file is there, kAccessRefused.
Result<Directory> openDirectory(const std::string& path);

// The name of `name` in `dir` for messages: the directory's path as opened, the host's
// separator and the name (on Windows turned from code page 437 into the path's UTF-8).
std::string pathIn(const Directory& dir, std::string_view name);

// The entries of `dir`, read once. Fails with the directory's path, the system's reason
// and its kind when it cannot be read to its end.
Result<DirectoryListing> listDirectory(const Directory& dir);

// The name under which the fixed file `name` is found in `dir`: the exact name when
// that entry exists, else the entry whose name matches ignoring ASCII case, else `name`
// itself (so the caller's open fails on it). When several entries match ignoring case
// and none exactly, the first in byte order of their names is taken, so the choice does
// not depend on the order the directory lists them in. Fails as listDirectory does when
// the exact name is not there and the directory must be read to look further.
Result<std::string> findName(const Directory& dir, std::string_view name);

// findName for a listed directory, without asking the system again. A file made after
// the listing is found only once it is added.
std::string findListedName(const DirectoryListing& listing, std::string_view name);

// Opens `name` in `dir` for reading, as openForReading does a path: a link there is
// followed, to a regular file only unless `special` is kRead. Errors name pathIn.
Result<InputFile> openForReading(const Directory& dir, std::string_view name,
                                 SpecialFiles special = SpecialFiles::kRefused);

// readFileUpTo for `name` in `dir`.
Result<FileBytes> readFileUpTo(const Directory& dir, std::string_view name, std::size_t limit,
                               SpecialFiles special = SpecialFiles::kRefused);

// The facts of `name` in `dir`, the name itself looked at without following it: a link
// gives `link`, `linkTarget` and the facts of where it leads (none when it leads
// nowhere). Fails with the kind and the system's reason: kNotFound when nothing is
// there, kIsDirectory for a directory.
Result<FileFacts> fileFacts(const Directory& dir, std::string_view name);

// True when `name` in `dir` holds exactly `bytes`. Reads it in pieces, so a huge file
// is never held whole, and stops at the first difference. Fails as openForReading
// does, or with the reason a read failed.
Result<bool> fileHolds(const Directory& dir, std::string_view name, std::string_view bytes);

// The time `name` in `dir` (a link's target) was last written, in nanoseconds since
// 1970. Fails with the kind and the system's reason when it cannot be asked (kNotFound
// above all).
Result<std::int64_t> modificationTime(const Directory& dir, std::string_view name);

// The stamp of what stands under `name` in `dir` now, the name itself looked at (a link's
// own, never where it leads); nullopt when nothing is there. Fails with the kind and the
// system's reason when the name cannot be looked at.
Result<std::optional<FileStamp>> lookAt(const Directory& dir, std::string_view name);

// The stamp of the open `file` now. Fails with the file's path and the system's reason.
Result<FileStamp> fileStamp(const InputFile& file);

// How a file open for reading is kept from writers while it is read and replaced.
enum class ReadLease {
  kHeld,         // the system now refuses writers; one that opens the file breaks the lease
  kWritersOpen,  // another program has the file open for writing: none was taken
  kUnavailable,  // the host, the file system or the file's owner allows none
};

// Takes a read lease on `file` (Linux's F_SETLEASE) and sets `file.leased`: while it is
// held, a program that opens the file for writing (to save it) waits in the system, and
// the lease shows broken (leaseBroken) until `file` is closed, which lets it go. Its
// break is signalled with a signal that is ignored unless a handler is set, so nothing
// ends the program.
ReadLease takeReadLease(InputFile& file);

// True when the lease on `file` is broken or gone: a program has begun to open the file
// for writing since it was taken. False for a file without a lease.
bool leaseBroken(const InputFile& file);

// Closes `source`, the file a replacement is made from, where the host cannot replace a
// file that is still open (Windows); elsewhere it stays open, with its lease, until the
// new file has taken its name.
void releaseSourceForReplacement(InputFile& source);

// Removes `name` from `dir` if it is there (a link itself, never what it leads to; a
// directory is left alone). Succeeds when nothing (or a directory) is there; fails with
// the file's path, the system's reason and its kind when it cannot be removed.
Result<void> removeFileIfPresent(const Directory& dir, std::string_view name);

// How far a replacement has come; the host's own record of it.
struct ReplacementState;

// A file being replaced: its new content goes to a new file in the same directory,
// which takes the final name in one step when complete. The destructor removes the new
// file when it was not given the final name, so a failure leaves the old file whole and
// nothing behind. Made only by beginReplacement; its state is the file-system layer's
// own.
class ReplacementFile {
 public:
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ~ReplacementFile();

  // The file that is replaced, as messages name it.
  const std::string& path() const;

 private:
  friend struct ReplacementAccess;  // the file-system layer's way in
  explicit ReplacementFile(std::unique_ptr<ReplacementState> state);
  std::unique_ptr<ReplacementState> state_;
};

// Starts replacing `name` in `dir` (`dir` must outlive the replacement). A link under
// that name is replaced by the new file, never written through; a FIFO, a device, a
// socket or a directory there is never replaced (kNotRegular, kIsDirectory), and a name
// that cannot be looked at fails with the system's reason. Where the host can, the new
// file has no name until it is complete; else it is `tempName` in `dir`, made
// exclusively after a left-over of that name is removed, so nothing planted under that
// name is followed. When `source` is given (the final file, open for reading the
// content the replacement is made from), the commit replaces the file only if it is
// still that file, unchanged. Fails, naming pathIn(dir, name), when the new file cannot
// be made.
Result<ReplacementFile> beginReplacement(const Directory& dir, std::string_view name,
                                         std::string_view tempName,
                                         const InputFile* source = nullptr);

// beginReplacement for a file whose name must still hold what a look saw (`seen`, as
// lookAt gave it; nullopt: nothing) when the new file takes it. Another program's file
// put there since, or changed there (its identity, size, time of last write, time of
// change or mode), is kept and the new file dropped: the commit tells it as not replaced.
// Where the host can, the last look and the naming are one step (Linux: an exchange of
// names, then a look at what came out, exchanged back when it is not the file seen).
Result<ReplacementFile> beginReplacementOf(const Directory& dir, std::string_view name,
                                           std::string_view tempName,
                                           const std::optional<FileStamp>& seen);

// Writes all of `bytes` to the temporary file (short writes and interruptions handled).
// Fails with the replaced file's path and the system's reason (ENOSPC, EIO, ...); the
// temporary file is then already removed and the replacement cannot be committed.
Result<void> writeToReplacement(ReplacementFile& file, std::string_view bytes);

// Asks the system to start writing the temporary file's bytes so far to disk, without
// waiting, so that a durable commit's sync finds little left to do. Only a hint: it
// does nothing where the system has no such call, and it reports nothing (a failed
// write still surfaces at the commit's sync).
void startWriteback(ReplacementFile& file);

// What a commit did.
struct Committed {
  // False: the final file had changed since it was read or seen (another program saved
  // it, or was about to write it), so it was left as it now is and the new file removed.
  bool replaced = true;
  // Replaced, but the old file, which the exchange of names left under the temporary
  // name, could not be removed there (the temporary file and the system's reason).
  std::optional<Warning> oldNotRemoved;
  // Replaced, but the directory sync after the rename failed: the new content is in
  // place but may not survive a crash.
  std::optional<Warning> notDurable;
  // Replaced, but some of the old file's extended attributes (its ACL entries above
  // all) could not be given to the new one: the first that failed and why.
  std::optional<Warning> attributesNotKept;
};

// The steps of a commit, for a caller that writes a batch of files and syncs them in
// one step: completeReplacement for each (optional: the later steps do it), the bytes
// to disk (syncReplacement for each, or one sync of the whole directory's file system),
// nameReplacement for each, then syncDirectory once. commitReplacement does them all
// for one file.

// Gives the new file what it keeps of the old one: its permission bits and group (when
// run as root its owner too; otherwise the group only when the user belongs to it),
// its extended attributes and ACL, its Windows attributes. Its last change before it is
// synced. What cannot be given is kept as a warning for the Committed. Fails (the new
// file removed) when the mode or owner cannot be set.
Result<void> completeReplacement(ReplacementFile& file);

// Completes the new file (when not yet done) and syncs its bytes to disk. A failure is
// final (the new file removed): the system may have dropped the unwritten pages.
Result<void> syncReplacement(ReplacementFile& file);

// Completes the new file (when not yet done), closes it (checked), checks that the
// final file is still the one read (when a source was given) and gives the new file the
// final name in one step. The directory is not synced (Committed::notDurable stays
// empty). On Windows a synced replacement's rename is written through. On a failure
// before the rename the old file is untouched, the new one removed, and the error names
// the file and the reason.
Result<Committed> nameReplacement(ReplacementFile& file);

// Syncs `dir`, so that names given in it survive a crash. A file system that cannot
// sync a directory is no failure; Windows has nothing to sync (the renames of synced
// files are written through). Fails with the directory's path and the reason.
Result<void> syncDirectory(const Directory& dir);

// Finishes the replacement: gives the temporary file the old file's permission bits
// and group (when run as root, its owner too; otherwise the group only when the user
// belongs to it, else the new file keeps the user's group) and its extended attributes
// and ACL (a warning in the result for what cannot be given), syncs it when `durable`, closes it
// (checked), checks that the final file is still the one read (when a source was given), renames
// the temporary file over the final name in one step, and syncs the directory when `durable`
// (a failed directory sync is the `notDurable` warning). On any failure before the rename the
// old file is untouched, the temporary file is removed and the error names the file and the
// reason.
Result<Committed> commitReplacement(ReplacementFile& file, bool durable);

// True while the new content of `file` has no name at all (where the host writes it
// unnamed), so that it may wait for one sync of a whole batch (syncReplacements) and
// leave nothing behind if the program is stopped meanwhile. False for a file that has
// its temporary name already, and always on Windows.
bool waitsUnnamed(ReplacementFile& file);

// syncReplacement for a batch of replacements in `dir`, in one step where the host can:
// each is completed, then on Linux one syncfs of the directory's file system puts all
// their bytes on the disk. Where the host has no such step, or it reports a failure (a
// write-back that failed anywhere on that file system), each file is synced alone,
// which tells which failed. Returns one entry a file, in order: nothing when its bytes
// are on the disk, else the failure naming the file, its replacement then given up.
std::vector<std::optional<Error>> syncReplacements(const Directory& dir,
                                                   const std::vector<ReplacementFile*>& files);

// An advisory lock on a directory, taken on its lock file; the system drops it when
// the process ends, however it ends, so a killed copy never blocks the next start.
// Released by the destructor. The lock file itself stays between runs.
struct DirectoryLock {
  NativeHandle handle = kNoHandle;
  std::string path;   // the lock file
  bool busy = false;  // another process holds the lock: nothing is held

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  ~DirectoryLock();
};

// Takes the lock of `dir` (its PNLWRT.LCK, made when missing) through its handle,
// without waiting; `busy` when another process holds it. When `held` is a lock this
// program holds already on the same lock file (one directory under two names), nothing
// more is taken and the result holds nothing. A PNLWRT.LCK that is a link or a file of
// another kind that can be removed (the link itself, never what it leads to) is removed
// and made again as a regular file; a directory or a FIFO under that name is left alone
// and fails as kIsDirectory or kNotRegular. Fails when the lock file cannot be opened
// or made (a read-only directory, say).
Result<DirectoryLock> tryLockDirectory(const Directory& dir, const DirectoryLock* held = nullptr);

// Removes the temporary file that a replacement has under a name right now, if any, and
// only while that name holds the program's new file: after an exchange of names it holds
// the old file or another program's save, which stay.
// Makes only async-signal-safe calls: it is for the handler of a signal that ends the
// program, so that the end leaves no temporary file behind.
void removeTemporaryFileOnSignal();

// What the limits of open files give where the host sets none.
inline constexpr std::size_t kManyFiles = std::size_t{1} << 20;

// Raises the process's soft limit of open files to its hard limit, as servers do at
// their start, so that a run over many levels needs no ulimit. Returns the soft limit
// now; a large number where the host sets none.
std::size_t raiseOpenFileLimit();

// How many more files the process may open now: its limit less those it holds open; a
// large number where the host sets no limit.
std::size_t openFilesLeft();

// The directory that holds the running program's own file (links followed), for files
// kept beside it; empty when the system cannot tell.
std::string programDirectory();

// `path` named from the root, for messages that must say where a file was looked for:
// a relative path joined to the current directory, "." components and doubled
// separators dropped (on Windows as the system completes it: the drive, "\" for "/").
// Links are not followed and ".." stays. `path` as it is when it is empty or the
// current directory cannot be told.
std::string fullPath(const std::string& path);

}  // namespace pw
