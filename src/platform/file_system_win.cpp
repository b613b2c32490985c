// Windows implementation of the file-system layer: wide-character calls on paths kept
// in UTF-8 and names in code page 437, replacement through MoveFileExW, errors as
// values.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_host.h"
#include "platform/host_text_win.h"

namespace pw {

namespace {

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
  std::wstring wide = systemText(path);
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
  return cp437Text(message);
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
    {ErrorKind::kNoDescriptors, {ERROR_TOO_MANY_OPEN_FILES}},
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

// A name with a character Windows refuses, or a ':' that would reach a stream.
bool hasForbiddenCharacter(std::string_view name) {
  return name.find_first_of(kForbiddenInName) != std::string_view::npos;
}

// The system's own name of the directory `dir` holds; empty for one that holds nothing.
const std::wstring& heldPath(const Directory& dir) {
  static const std::wstring none;
  return dir.state ? dir.state->finalPath : none;
}

// The wide name of `name` in `dir`, from the directory's final path: the directory the
// program holds, whatever its configured path names now.
std::wstring inDirectory(const Directory& dir, std::string_view name) {
  return heldPath(dir) + L"\\" + cp437Wide(name);
}

Error failReplacement(ReplacementState& file, DWORD code) {
  host::abandon(file);
  return systemError(file.shownPath, code);
}

// The commit's result when another program changed the file meanwhile: ours is dropped.
Committed keptAsItIs(ReplacementState& file) {
  host::abandon(file);
  return host::leftAsItIs();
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
                   (ticks - kUnixEpochTicks) * 100,
                   0,
                   static_cast<std::uint32_t>(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)};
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

// The entries a search `pattern` finds (without "." and ".."), in byte order; errors
// name `shown`.
Result<DirectoryListing> listMatches(const std::wstring& pattern, const std::string& shown) {
  DirectoryListing listing;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's empty root has not even "." to find.
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return listing;
    return systemError(shown, code);
  }
  do {
    const std::wstring_view entryName(entry.cFileName);
    if (entryName != L"." && entryName != L"..") listing.names.push_back(cp437Text(entryName));
  } while (::FindNextFileW(search, &entry));
  const DWORD code = ::GetLastError();
  ::FindClose(search);
  // Half a listing would pass files over as though they were not there.
  if (code != ERROR_NO_MORE_FILES) return systemError(shown, code);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

}  // namespace

namespace {

// Opens `wide` for reading; errors name `shown`.
Result<InputFile> openReading(const std::wstring& wide, const std::string& shown,
                              SpecialFiles special) {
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
    if (!inUse || attempt == kInUseTries) return systemError(shown, code);
    ::Sleep(kInUseWaitMs);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    return Error{shown, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  // A pipe or a device (a reserved name, a named pipe) reads without end or not at all.
  if (special == SpecialFiles::kRefused && ::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return Error{shown, "a device or a pipe, not a regular file", ErrorKind::kNotRegular};
  }
  InputFile file;
  file.handle = asNative(handle);
  file.path = shown;
  return file;
}

}  // namespace

Result<InputFile> openForReading(const std::string& path, SpecialFiles special) {
  const std::wstring wide = systemPath(path);
  if (wide.empty() || hasForbiddenCharacter(fileNameOf(path))) {
    return systemError(path, ERROR_INVALID_NAME);
  }
  return openReading(wide, path, special);
}

Result<InputFile> openForReading(const Directory& dir, std::string_view name,
                                 SpecialFiles special) {
  if (name.empty() || hasForbiddenCharacter(name)) {
    return systemError(pathIn(dir, name), ERROR_INVALID_NAME);
  }
  return openReading(inDirectory(dir, name), pathIn(dir, name), special);
}

namespace {

// GetFinalPathNameByHandleW, looked up where the program runs: Windows XP lacks it.
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
FinalPathCall finalPathCall() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  // Through the generic function type, which a cast to any other may take.
  return reinterpret_cast<FinalPathCall>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
}

// The system's own name of the open `handle`, in the \\?\ form; empty when it cannot tell
// (on Windows XP always: the caller keeps the name the handle was opened by).
std::wstring finalPathOf(HANDLE handle) {
  const FinalPathCall call = finalPathCall();
  if (call == nullptr) return {};
  // Asked again with room for what it said it needs, which some systems tell short.
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 4; ++tries) {
    const DWORD length = call(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(std::max<std::size_t>(length + 1, path.size() * 2));
  }
  return {};
}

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

// A path of the system's \\?\ form as a sysop writes it ("C:\x", "\\server\share\x").
std::wstring withoutLongPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Where the link `wide` leads, as the system names the file there; empty when that
// cannot be told (a link that leads nowhere).
std::string linkTarget(const std::wstring& wide) {
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const std::wstring target = finalPathOf(handle);
  ::CloseHandle(handle);
  return programText(withoutLongPrefix(target));
}

Result<FileFacts> factsOf(const std::wstring& wide, const std::string& shown) {
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // A link that leads nowhere.
    if (isSymbolicLink(wide)) return FileFacts{0, false, true, {}};
    return systemError(shown, code);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = ::GetFileInformationByHandle(handle, &info);
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (!known) return systemError(shown, code);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{shown, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  FileFacts facts{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                  (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
                  isSymbolicLink(wide),
                  {}};
  if (facts.link) facts.linkTarget = linkTarget(wide);
  facts.links = info.nNumberOfLinks;
  return facts;
}

Result<std::int64_t> modificationTimeOf(const std::wstring& wide, const std::string& shown) {
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(shown, ::GetLastError());
  const std::optional<FileStamp> stamp = stampOf(handle);
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (!stamp) return systemError(shown, code);
  return stamp->modifiedNs;
}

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

Result<Directory> openDirectory(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return systemError(path, ERROR_PATH_NOT_FOUND);
  // Without FILE_SHARE_DELETE: while the program holds it, the directory can be neither
  // renamed nor removed, so its path names it to the end.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    return systemError(path, code);
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle);
    return Error{path, "Not a directory", ErrorKind::kNotDirectory};
  }
  Directory dir;
  dir.handle = asNative(handle);
  dir.path = path;
  dir.state = std::make_unique<DirectoryState>();
  std::wstring& finalPath = dir.state->finalPath;
  finalPath = finalPathOf(handle);
  // Wine cannot tell a name past MAX_PATH, nor Windows XP any name; the full path
  // then, which names the same directory as long as it is held.
  if (finalPath.empty()) finalPath = wide;
  if (finalPath.back() == L'\\') finalPath.pop_back();  // a drive's root
  return dir;
}

// Windows itself matches names ignoring case, as the BBS does: the exact name is found
// whatever the case of the entry on disk.
Result<std::string> findName(const Directory& /*dir*/, std::string_view name) {
  return std::string(name);
}

Result<DirectoryListing> listDirectory(const Directory& dir) {
  return listMatches(heldPath(dir) + L"\\*", dir.path);
}

Result<FileFacts> fileFacts(const Directory& dir, std::string_view name) {
  if (name.empty() || hasForbiddenCharacter(name)) {
    return systemError(pathIn(dir, name), ERROR_INVALID_NAME);
  }
  return factsOf(inDirectory(dir, name), pathIn(dir, name));
}

Result<std::int64_t> modificationTime(const Directory& dir, std::string_view name) {
  if (name.empty() || hasForbiddenCharacter(name)) {
    return systemError(pathIn(dir, name), ERROR_INVALID_NAME);
  }
  return modificationTimeOf(inDirectory(dir, name), pathIn(dir, name));
}

Result<std::optional<FileStamp>> lookAt(const Directory& dir, std::string_view name) {
  if (name.empty() || hasForbiddenCharacter(name)) {
    return systemError(pathIn(dir, name), ERROR_INVALID_NAME);
  }
  const std::wstring wide = inDirectory(dir, name);
  const HANDLE handle = ::CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return std::optional<FileStamp>();
    return systemError(pathIn(dir, name), code);
  }
  std::optional<FileStamp> stamp = stampOf(handle);
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (!stamp) return systemError(pathIn(dir, name), code);
  return stamp;
}

Result<FileStamp> fileStamp(const InputFile& file) {
  std::optional<FileStamp> stamp = stampOf(asHandle(file.handle));
  if (!stamp) return systemError(file.path, ::GetLastError());
  return *stamp;
}

// Refusing writers would make a node's save fail at once (under NTVDM a critical-error
// prompt on the node): the file is read with full sharing and checked by its stamp.
ReadLease takeReadLease(InputFile& /*file*/) {
  return ReadLease::kUnavailable;
}

bool leaseBroken(const InputFile& /*file*/) {
  return false;
}

// Windows renames over no file that is open.
void releaseSourceForReplacement(InputFile& source) {
  source = InputFile();
}

// A process's handles have no limit short of the system's.
std::size_t raiseOpenFileLimit() {
  return kManyFiles;
}

std::size_t openFilesLeft() {
  return kManyFiles;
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

Result<void> host::beginNewFile(ReplacementState& file, const InputFile* source) {
  const Directory& dir = *file.dir;
  const std::string_view name = file.name;
  const std::string_view tempName = file.tempName;
  if (source != nullptr && ::GetFileType(asHandle(source->handle)) == FILE_TYPE_DISK) {
    // Only a file on disk can be saved over by another program.
    file.source = stampOf(asHandle(source->handle));
    if (!file.source) return systemError(file.shownPath, ::GetLastError());
    file.guarded = true;
  }
  if (name.empty() || tempName.empty() || hasForbiddenCharacter(name) ||
      hasForbiddenCharacter(tempName)) {
    return systemError(file.shownPath, ERROR_INVALID_NAME);
  }
  const std::wstring finalWide = inDirectory(dir, name);
  const DWORD existing = ::GetFileAttributesW(finalWide.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (existing & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return Error{file.shownPath, kIsDirectoryReason, ErrorKind::kIsDirectory};
  }
  const std::wstring tempWide = inDirectory(dir, tempName);
  // CREATE_NEW after the removal: nothing left under the temporary name is written into.
  ::DeleteFileW(tempWide.c_str());
  host::recordTemporaryName(dir.handle, tempName);  // before the name exists
  // Shared for deletion only: the console's control handler must be able to remove the
  // file while it is still open, when Ctrl-C or closing the window ends the program.
  const HANDLE handle = ::CreateFileW(tempWide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    host::clearTemporaryName();
    return systemError(file.shownPath, code);
  }
  file.handle = asNative(handle);
  file.tempNamed = true;
  return {};
}

Error host::notOpen(const std::string& path) {
  return systemError(path, ERROR_INVALID_HANDLE);
}

// A write that takes nothing fails, so that the caller's loop ends.
Result<std::size_t> host::writeSome(ReplacementState& file, std::string_view bytes) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
  DWORD count = 0;
  if (!::WriteFile(asHandle(file.handle), bytes.data(), chunk, &count, nullptr)) {
    return systemError(file.shownPath, ::GetLastError());
  }
  if (count == 0) return systemError(file.shownPath, ERROR_WRITE_FAULT);
  return std::size_t{count};
}

// Windows has no call that starts writing back without waiting for it.
void startWriteback(ReplacementFile& /*file*/) {}

void host::abandon(ReplacementState& file) {
  if (file.handle != kNoHandle) {
    ::CloseHandle(asHandle(file.handle));
    file.handle = kNoHandle;
  }
  if (file.tempNamed) {
    ::DeleteFileW(inDirectory(*file.dir, file.tempName).c_str());
    host::clearTemporaryName();
    file.tempNamed = false;
  }
}

// What the new file keeps of the old one is given by name once it is closed (in
// nameReplacement): Windows sets a file's attributes and access entries apart from its
// bytes, and a sync of the bytes is all a caller waits for here.
Result<void> completeReplacement(ReplacementFile& replacement) {
  ReplacementState& file = stateOf(replacement);
  if (file.handle == kNoHandle || file.named) return host::notOpen(file.shownPath);
  file.completed = true;
  return {};
}

Result<void> host::syncNewFile(ReplacementState& file) {
  if (!::FlushFileBuffers(asHandle(file.handle))) return failReplacement(file, ::GetLastError());
  return {};
}

Result<Committed> host::nameNewFile(ReplacementState& file) {
  const std::wstring finalWide = inDirectory(*file.dir, file.name);
  const std::wstring tempWide = inDirectory(*file.dir, file.tempName);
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
  Committed committed;
  if (old != INVALID_FILE_ATTRIBUTES) {
    committed.attributesNotKept = keepAccessEntries(finalWide, tempWide, file.shownPath);
  }
  // Another program (the BBS's own editor, a sysop saving a hand-made menu) saved the
  // file meanwhile, or put one where none was: its content is newer than ours, so it
  // stays. Looked at before every rename: a node that held the file while a rename was
  // refused may have written it before letting go.
  const auto changedMeanwhile = [&] {
    return file.guarded && stampOfPath(finalWide) != file.source;
  };
  // Write-through for a synced file: the rename is on the disk when the call returns,
  // where the POSIX side syncs the directory.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (file.synced ? MOVEFILE_WRITE_THROUGH : 0);
  for (int attempt = 1;; ++attempt) {
    if (changedMeanwhile()) return keptAsItIs(file);
    if (::MoveFileExW(tempWide.c_str(), finalWide.c_str(), flags)) break;
    DWORD code = ::GetLastError();
    if (code == ERROR_ACCESS_DENIED && !heldOpenByAnother(finalWide)) {
      // Refused for good (a read-only file), or let go by its holder between the rename
      // and the look: one more rename tells which.
      if (changedMeanwhile()) return keptAsItIs(file);
      if (::MoveFileExW(tempWide.c_str(), finalWide.c_str(), flags)) break;
      code = ::GetLastError();
      if (code == ERROR_ACCESS_DENIED) return failReplacement(file, code);
    }
    const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                       code == ERROR_ACCESS_DENIED;
    if (!inUse) return failReplacement(file, code);
    if (attempt == kInUseTries) return failReplacement(file, ERROR_SHARING_VIOLATION);
    ::Sleep(kInUseWaitMs);
  }
  host::clearTemporaryName();
  file.tempNamed = false;
  file.named = true;
  return committed;
}

// The renames of synced files are written through; a directory has nothing more.
// Short of the whole volume, which takes an administrator, Windows flushes one file at
// a time.
bool host::syncFileSystem(const Directory& /*dir*/) {
  return false;
}

Result<void> syncDirectory(const Directory& /*dir*/) {
  return {};
}

Result<DirectoryLock> tryLockDirectory(const Directory& dir, const DirectoryLock* held) {
  DirectoryLock lock;
  lock.path = pathIn(dir, kLockFileName);
  const std::wstring wide = inDirectory(dir, kLockFileName);
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Twice at most: a link under the name is removed and the file made again.
  for (int attempt = 0; attempt < 2 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // The link itself, never what it leads to.
      const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                               ? ::RemoveDirectoryW(wide.c_str())
                               : ::DeleteFileW(wide.c_str());
      if (!removed) return systemError(lock.path, ::GetLastError());
    } else if (attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Error{lock.path, kIsDirectoryReason, ErrorKind::kIsDirectory};
    }
    handle = ::CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return systemError(lock.path, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link made under the name since the look: looked at again.
      ::CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return systemError(lock.path, ERROR_CANT_RESOLVE_FILENAME);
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

Result<void> removeFileIfPresent(const Directory& dir, std::string_view name) {
  // A name Windows refuses cannot stand in the directory.
  if (name.empty() || hasForbiddenCharacter(name)) return {};
  const std::wstring wide = inDirectory(dir, name);
  if (::DeleteFileW(wide.c_str())) return {};
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
  // A directory of that name is refused as access denied; it is left alone.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return systemError(pathIn(dir, name), code);
}

// A console's control handler runs on a thread of its own, not inside a signal: it
// may ask for the directory's name and convert the file's.
void host::removeOnSignal(NativeHandle dir, const char* name, const FileStamp& /*identity*/,
                          const FileStamp& /*replaced*/) {
  const std::wstring dirPath = finalPathOf(asHandle(dir));
  if (!dirPath.empty()) ::DeleteFileW((dirPath + L"\\" + cp437Wide(name)).c_str());
}

std::string fullPath(const std::string& path) {
  const std::wstring wide = systemText(path);
  if (wide.empty()) return path;
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  return programText(full);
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
  return programText(path);
}

}  // namespace pw
