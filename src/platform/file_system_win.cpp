// Windows implementation of the file-system layer: wide-character calls on paths
// converted from code page 437, replacement through MoveFileExW, errors as values.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_host.h"

namespace pw {

namespace {

// Configured paths and level texts are bytes of the DOS sysop's code page; Windows
// names the files of a DOS program through the same table.
constexpr UINT kNameCodePage = 437;

// A path this long may pass MAX_PATH once a file name is added; it gets the \\?\ form.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

// A file the BBS holds open is tried again for about a second.
constexpr int kInUseTries = 11;
constexpr DWORD kInUseWaitMs = 100;
constexpr const char* kInUseReason = "it is in use by another program";
// ERROR_DIRECTORY_NOT_SUPPORTED, which older headers lack.
constexpr DWORD kDirectoryNotSupported = 336;
// Windows has no text of its own for a directory opened as a file; POSIX's words.
constexpr const char* kIsDirectoryReason = "Is a directory";

// Characters Windows does not take in a file name; ':' would name a stream of a file.
constexpr std::string_view kForbiddenInName = "<>:\"|?*";

HANDLE asHandle(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

NativeHandle asNative(HANDLE handle) {
  return reinterpret_cast<NativeHandle>(handle);
}

bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

std::wstring toWide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(kNameCodePage, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(kNameCodePage, 0, text.data(), size, wide.data(), count);
  return wide;
}

// Wide text back in code page 437; a character the code page lacks becomes '?'
// (no best-fit guesses, which could turn a name into another file's).
std::string fromWide(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                          nullptr, 0, "?", nullptr);
  if (count <= 0) return {};
  std::string text(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), count,
                        "?", nullptr);
  return text;
}

// "\\server\share" without a directory after it: the share's root.
bool isUncShareRoot(std::wstring_view path) {
  if (path.size() < 5 || !isSeparator(path[0]) || !isSeparator(path[1])) return false;
  std::size_t separators = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (isSeparator(path[i])) ++separators;
  }
  return separators == 1 && !isSeparator(path.back());
}

// The form of `path` that the system calls take: absolute, backslashes only, and
// prefixed with \\?\ (\\?\UNC\ for a share) when it is long, so that names past
// MAX_PATH work where the system allows them. A bare drive "C:" is its root, as
// every name joined to it ("C:\DAILYLMT.DAT") is. Empty for the empty text.
std::wstring systemPath(const std::string& path) {
  std::wstring wide = toWide(path);
  if (wide.empty()) return wide;
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  if (wide.size() == 2 && wide[1] == L':') wide += L'\\';
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return wide;
  full.resize(size);
  if (isUncShareRoot(full)) full += L'\\';
  if (full.size() < kLongPathFrom) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The system's reason for `code`, in code page 437 and without the closing period
// and line end, in English where Windows has it.
std::string reasonText(DWORD code) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return kInUseReason;
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  wchar_t buffer[512];
  DWORD length =
      ::FormatMessageW(kFlags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
                       sizeof buffer / sizeof buffer[0], nullptr);
  if (length == 0) {
    length = ::FormatMessageW(kFlags, nullptr, code, 0, buffer, sizeof buffer / sizeof buffer[0],
                              nullptr);
  }
  std::wstring_view message(buffer, length);
  while (!message.empty() && (message.back() == L' ' || message.back() == L'.' ||
                              message.back() == L'\r' || message.back() == L'\n')) {
    message.remove_suffix(1);
  }
  if (message.empty()) return "Windows error " + std::to_string(code);
  return fromWide(message);
}

// The codes of each kind; any other is ErrorKind::kOther. A name that cannot be (a bad
// character, ERROR_DIRECTORY for a file on the way) is not found, as on POSIX.
constexpr struct {
  ErrorKind kind;
  DWORD codes[7];
} kKindCodes[] = {
    {ErrorKind::kNotFound,
     {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH,
      ERROR_BAD_NET_NAME, ERROR_INVALID_NAME, ERROR_DIRECTORY}},
    {ErrorKind::kInUse, {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}},
    {ErrorKind::kAccessRefused, {ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT}},
    {ErrorKind::kNoSpace, {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}},
    {ErrorKind::kIsDirectory, {kDirectoryNotSupported}},
};

ErrorKind kindOf(DWORD code) {
  for (const auto& entry : kKindCodes) {
    // Unused places hold 0, ERROR_SUCCESS, which is no failure.
    for (DWORD listed : entry.codes) {
      if (listed != ERROR_SUCCESS && listed == code) return entry.kind;
    }
  }
  return ErrorKind::kOther;
}

Error systemError(const std::string& path, DWORD code) {
  return Error{path, reasonText(code), kindOf(code)};
}

// The attributes of what `path` leads to (a link's target), or nullopt when nothing
// is there (a link to nowhere included).
std::optional<DWORD> attributesOf(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return attributes;
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return info.dwFileAttributes;
}

// A name with a character Windows refuses, or a ':' that would reach a stream.
bool hasForbiddenCharacter(std::string_view name) {
  return name.find_first_of(kForbiddenInName) != std::string_view::npos;
}

Error failReplacement(ReplacementFile& file, DWORD code) {
  return host::failReplacement(file, systemError(file.finalPath, code));
}

// The identity, size and time of last change of the open file `handle`.
std::optional<FileStamp> stampOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // FILETIME counts 100 ns from 1601; from 1970 in nanoseconds it fits in 64 bits.
  constexpr std::int64_t kUnixEpochTicks = 116444736000000000;
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return FileStamp{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                   (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   (ticks - kUnixEpochTicks) * 100};
}

// The stamp of the file at `path` now; nullopt when it is gone (or cannot be opened).
std::optional<FileStamp> stampOfPath(const std::wstring& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileStamp> stamp = stampOf(handle);
  ::CloseHandle(handle);
  return stamp;
}

// Whether another program has `path` open so that it cannot be replaced now: a refused
// rename says only "access denied", which a read-only file gives too.
bool heldOpenByAnother(const std::wstring& path) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The attributes a new file takes over from the one it replaces; it is marked for the
// next backup (archive) in any case, as every new file is.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

host::EntryType host::entryTypeOf(const std::string& path) {
  const std::optional<DWORD> attributes = attributesOf(path);
  if (!attributes) return EntryType::kMissing;
  return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::kDirectory : EntryType::kFile;
}

// Windows itself matches names ignoring case, as the BBS does: the exact name is found
// whatever the case of the entry on disk.
std::string findFile(const std::string& dir, std::string_view name) {
  return joinPath(dir, name);
}

DirectoryListing listDirectory(const std::string& dir) {
  DirectoryListing listing{dir, {}};
  const std::wstring wide = systemPath(joinPath(dir, "*"));
  if (wide.empty()) return listing;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(wide.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return listing;
  do {
    const std::wstring_view entryName(entry.cFileName);
    if (entryName != L"." && entryName != L"..") listing.names.push_back(fromWide(entryName));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

Result<InputFile> openForReading(const std::string& path, SpecialFiles special) {
  const std::wstring wide = systemPath(path);
  if (wide.empty() || hasForbiddenCharacter(fileNameOf(path))) {
    return systemError(path, ERROR_INVALID_NAME);
  }
  // Others may go on reading, writing, renaming or removing it meanwhile. Backup
  // semantics open a directory too, so the handle itself tells that it is one, where
  // a refusal would say only "access denied".
  HANDLE handle = INVALID_HANDLE_VALUE;
  // A file the BBS holds open without sharing is tried again, as a replacement is.
  for (int attempt = 1;; ++attempt) {
    handle = ::CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    const DWORD code = ::GetLastError();
    const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    if (!inUse || attempt == kInUseTries) return systemError(path, code);
    ::Sleep(kInUseWaitMs);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    return Error{path, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  // A pipe or a device (a reserved name, a named pipe) reads without end or not at all.
  if (special == SpecialFiles::kRefused && ::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return Error{path, "a device or a pipe, not a regular file", ErrorKind::kNotRegular};
  }
  InputFile file;
  file.handle = asNative(handle);
  file.path = path;
  return file;
}

namespace {

// True when `wide` is a symbolic link itself (not a junction or another reparse point).
bool isSymbolicLink(const std::wstring& wide) {
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

// Where the link `path` leads, as the system names the file there; `path` itself when
// that cannot be told (a link that leads nowhere is then replaced).
std::string linkTarget(const std::string& path, const std::wstring& wide) {
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring target(MAX_PATH, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
  if (length >= target.size()) {
    target.resize(length + 1);
    length =
        ::GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= target.size()) return path;
  target.resize(length);
  return fromWide(target);
}

}  // namespace

Result<FileFacts> fileFacts(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty() || hasForbiddenCharacter(fileNameOf(path))) {
    return systemError(path, ERROR_INVALID_NAME);
  }
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = ::GetFileInformationByHandle(handle, &info);
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (!known) return systemError(path, code);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{path, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  return FileFacts{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0, isSymbolicLink(wide)};
}

Result<std::int64_t> modificationTime(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return systemError(path, ERROR_INVALID_NAME);
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(path, ::GetLastError());
  const std::optional<FileStamp> stamp = stampOf(handle);
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (!stamp) return systemError(path, code);
  return stamp->modifiedNs;
}

Result<std::size_t> readSome(InputFile& file, char* buffer, std::size_t size) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  DWORD count = 0;
  if (::ReadFile(asHandle(file.handle), buffer, wanted, &count, nullptr)) {
    return static_cast<std::size_t>(count);
  }
  const DWORD code = ::GetLastError();
  // The end of a pipe's data is a failed read on Windows.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return std::size_t{0};
  return systemError(file.path, code);
}

Result<ReplacementFile> beginReplacement(const std::string& rawFinalPath, std::string_view tempName,
                                         const InputFile* source, Links links) {
  std::optional<FileStamp> sourceStamp;
  if (source != nullptr && ::GetFileType(asHandle(source->handle)) == FILE_TYPE_DISK) {
    // Only a file on disk can be saved over by another program.
    sourceStamp = stampOf(asHandle(source->handle));
    if (!sourceStamp) return systemError(rawFinalPath, ::GetLastError());
  }
  if (hasForbiddenCharacter(fileNameOf(rawFinalPath)) || hasForbiddenCharacter(tempName)) {
    return systemError(rawFinalPath, ERROR_INVALID_NAME);
  }
  const std::wstring rawWide = systemPath(rawFinalPath);
  if (rawWide.empty()) return systemError(rawFinalPath, ERROR_INVALID_NAME);
  // A rename over a link replaces the link; followed, the file it leads to is replaced.
  const std::string finalPath = links == Links::kFollowed && isSymbolicLink(rawWide)
                                    ? linkTarget(rawFinalPath, rawWide)
                                    : rawFinalPath;
  const DWORD existing = ::GetFileAttributesW(systemPath(finalPath).c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{rawFinalPath, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  const std::string tempPath = host::siblingPath(finalPath, tempName);
  const std::wstring wide = systemPath(tempPath);
  if (wide.empty()) return systemError(finalPath, ERROR_INVALID_NAME);
  // CREATE_NEW after the removal: nothing left under the temporary name is written into.
  ::DeleteFileW(wide.c_str());
  host::recordTemporaryName(tempPath);  // before the name exists: no moment unrecorded
  // Shared for deletion only: the console's control handler must be able to remove the
  // file while it is still open, when Ctrl-C or closing the window ends the program.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    host::recordTemporaryName("");
    return systemError(finalPath, code);
  }
  ReplacementFile file;
  file.handle = asNative(handle);
  file.finalPath = finalPath;
  file.tempPath = tempPath;
  file.source = sourceStamp;
  return file;
}

Error host::notOpen(const std::string& path) {
  return systemError(path, ERROR_INVALID_HANDLE);
}

// A write that takes nothing fails, so that the caller's loop ends.
Result<std::size_t> host::writeSome(ReplacementFile& file, std::string_view bytes) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
  DWORD count = 0;
  if (!::WriteFile(asHandle(file.handle), bytes.data(), chunk, &count, nullptr)) {
    return systemError(file.finalPath, ::GetLastError());
  }
  if (count == 0) return systemError(file.finalPath, ERROR_WRITE_FAULT);
  return std::size_t{count};
}

// Windows has no call that starts writing back without waiting for it.
void startWriteback(ReplacementFile& /*file*/) {}

namespace {

// Gives the new file the old file's own access entries: a new file gets only what its
// directory hands down, which is all a plain file has, so only a file with entries of
// its own (or one that refuses what its directory hands down) costs more than the one
// query. Told as a warning, naming `shown`, when they cannot be set.
std::optional<Warning> keepAccessEntries(const std::wstring& from, const std::wstring& to,
                                         const std::string& shown) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return std::nullopt;  // nothing to keep that can be known
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
  bool own = isProtected || dacl == nullptr;
  for (DWORD i = 0; dacl != nullptr && !own && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (::GetAce(dacl, i, &ace) && (static_cast<ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE) == 0) {
      own = true;
    }
  }
  std::optional<Warning> notKept;
  if (own) {
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    std::wstring target = to;  // the call takes a writable string
    const DWORD set = ::SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, what, nullptr, nullptr,
                                              dacl, nullptr);
    if (set != ERROR_SUCCESS) {
      notKept =
          Warning{shown, "its access entries could not be kept: " + systemError(shown, set).reason};
    }
  }
  ::LocalFree(descriptor);
  return notKept;
}

}  // namespace

Result<Committed> commitReplacement(ReplacementFile& file, bool durable) {
  if (file.handle == kNoHandle || file.committed) return host::notOpen(file.finalPath);
  const std::wstring finalWide = systemPath(file.finalPath);
  const std::wstring tempWide = systemPath(file.tempPath);
  if (durable && !::FlushFileBuffers(asHandle(file.handle))) {
    return failReplacement(file, ::GetLastError());
  }
  const NativeHandle handle = std::exchange(file.handle, kNoHandle);
  if (!::CloseHandle(asHandle(handle))) return failReplacement(file, ::GetLastError());
  DWORD old = ::GetFileAttributesW(finalWide.c_str());
  // A link that is replaced has no attributes or access entries for the new file.
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    old = INVALID_FILE_ATTRIBUTES;
  }
  if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0 &&
      !::SetFileAttributesW(tempWide.c_str(), (old & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE)) {
    return failReplacement(file, ::GetLastError());
  }
  std::optional<Warning> notKept;
  if (old != INVALID_FILE_ATTRIBUTES)
    notKept = keepAccessEntries(finalWide, tempWide, file.finalPath);
  if (file.source && stampOfPath(finalWide) != file.source) {
    // Another program (the BBS's own editor) saved the file meanwhile: its content is
    // newer than ours, so it stays.
    host::abandon(file);
    return host::leftAsItIs();
  }
  // Write-through: the rename is on the disk when the call returns, where the POSIX
  // side syncs the directory.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(tempWide.c_str(), finalWide.c_str(), flags)) break;
    const DWORD code = ::GetLastError();
    const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                       (code == ERROR_ACCESS_DENIED && heldOpenByAnother(finalWide));
    if (!inUse) return failReplacement(file, code);
    if (attempt == kInUseTries) return failReplacement(file, ERROR_SHARING_VIOLATION);
    ::Sleep(kInUseWaitMs);
  }
  host::markCommitted(file);
  Committed committed;
  committed.attributesNotKept = std::move(notKept);
  return committed;
}

Result<DirectoryLock> tryLockDirectory(const std::string& dir, const DirectoryLock* held) {
  DirectoryLock lock;
  lock.path = joinPath(dir, kLockFileName);
  const std::wstring wide = systemPath(lock.path);
  if (wide.empty()) return systemError(lock.path, ERROR_INVALID_NAME);
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(lock.path, ::GetLastError());
  if (held != nullptr && held->handle != kNoHandle) {
    const std::optional<FileStamp> mine = stampOf(handle);
    const std::optional<FileStamp> theirs = stampOf(asHandle(held->handle));
    const bool sameFile =
        mine && theirs && mine->device == theirs->device && mine->file == theirs->file;
    if (sameFile) {
      ::CloseHandle(handle);  // a second lock by this program would refuse itself
      return lock;
    }
  }
  // The first byte, whether the file has one or not; the lock dies with the handle.
  OVERLAPPED at{};
  constexpr DWORD kFlags = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  if (!::LockFileEx(handle, kFlags, 0, 1, 0, &at)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION) {
      lock.busy = true;
      return lock;
    }
    return systemError(lock.path, code);
  }
  lock.handle = asNative(handle);
  return lock;
}

void host::closeNative(NativeHandle handle) {
  ::CloseHandle(asHandle(handle));
}

void removeFileIfPresent(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (!wide.empty()) ::DeleteFileW(wide.c_str());
}

// A console's control handler runs on a thread of its own, not inside a signal: it
// may convert the name.
void host::removeOnSignal(const char* path) {
  const std::wstring wide = systemPath(path);
  if (!wide.empty()) ::DeleteFileW(wide.c_str());
}

std::string fullPath(const std::string& path) {
  const std::wstring wide = toWide(path);
  if (wide.empty()) return path;
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  return fromWide(full);
}

std::string programDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  path.resize(separator);
  return fromWide(path);
}

}  // namespace pw
