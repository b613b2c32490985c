// Windows side of the test helpers: scratch directories (names past MAX_PATH included)
// and pipes. Pseudo-terminals, FIFOs, signals and child processes are POSIX's; the
// tests that use them are POSIX tests.
#include <windows.h>

#include <string>

#include "platform/test_support.h"

namespace pw {

namespace {

void closeHandle(NativeHandle& handle) {
  if (handle != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
  handle = kNoHandle;
}

// The program's paths are code page 437 bytes.
std::string toCp437(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int count = ::WideCharToMultiByte(437, 0, wide.data(), size, nullptr, 0, "?", &lossy);
  std::string text(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
  ::WideCharToMultiByte(437, 0, wide.data(), size, text.data(), count, "?", &lossy);
  return lossy ? std::string() : text;
}

// Removes `dir` and everything in it; the \\?\ form reaches names past MAX_PATH, which
// the C++ library cannot remove.
void removeTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        removeTree(path);
      } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(dir.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return;
  // Wine gives new processes the same small ids again: the tick count tells them apart.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring dir = std::wstring(temp, length) + L"pw-test-" +
                             std::to_wstring(::GetCurrentProcessId()) + L"-" +
                             std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(++counter);
    if (::CreateDirectoryW(dir.c_str(), nullptr)) {
      path = toCp437(dir);
      if (path.empty()) ::RemoveDirectoryW(dir.c_str());
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchDir::~ScratchDir() {
  if (path.empty()) return;
  const int size = static_cast<int>(path.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(437, 0, path.data(), size, wide.data(), size);
  removeTree(L"\\\\?\\" + wide);
}

// Windows has no permission bits: std::filesystem::permissions sets only the read-only
// attribute, which keeps no one from reading, so the tests of refused reading do not
// apply, as for root on POSIX.
bool runningAsRoot() {
  return true;
}

// Windows has no limit on a file's size to lower for one process.
bool FileSizeLimit::available() {
  return false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}
FileSizeLimit::~FileSizeLimit() = default;

bool NoDescriptorsLeft::available() {
  return false;
}

NoDescriptorsLeft::NoDescriptorsLeft() = default;
NoDescriptorsLeft::~NoDescriptorsLeft() = default;

WineShare::WineShare() {
  wchar_t prefix[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || prefix[0] != L'/') return;
  std::wstring shares = L"\\\\?\\Z:" + std::wstring(prefix, length) + L"/dosdevices/unc/localhost";
  for (wchar_t& c : shares) {
    if (c == L'/') c = L'\\';
  }
  // The drive's directories exist; unc and localhost may not yet.
  ::CreateDirectoryW(shares.substr(0, shares.rfind(L'\\')).c_str(), nullptr);
  ::CreateDirectoryW(shares.c_str(), nullptr);
  const std::wstring name = L"pw-share-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(::GetTickCount());
  if (!::CreateDirectoryW((shares + L"\\" + name).c_str(), nullptr)) return;
  dir = shares + L"\\" + name;
  path = "\\\\localhost\\" + toCp437(name);
}

WineShare::~WineShare() {
  if (!dir.empty()) removeTree(dir);
}

InputFile inputFileWithFailingReads(const std::string& dir) {
  // A directory opened as a file: every read of it fails.
  const int size = static_cast<int>(dir.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(437, 0, dir.data(), size, wide.data(), size);
  InputFile file;
  file.handle = reinterpret_cast<NativeHandle>(
      ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  file.path = dir;
  return file;
}

Pipe::Pipe() {
  HANDLE readEndHandle = nullptr;
  HANDLE writeEndHandle = nullptr;
  if (::CreatePipe(&readEndHandle, &writeEndHandle, nullptr, 0)) {
    readEnd = reinterpret_cast<NativeHandle>(readEndHandle);
    writeEnd = reinterpret_cast<NativeHandle>(writeEndHandle);
  }
}

Pipe::~Pipe() {
  closeHandle(readEnd);
  closeHandle(writeEnd);
}

bool Pipe::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(writeEnd), bytes.data(),
                     static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::string Pipe::readAll() {
  closeWrite();
  std::string all;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(reinterpret_cast<HANDLE>(readEnd), buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
    all.append(buffer, got);
  }
  return all;
}

void Pipe::closeWrite() {
  closeHandle(writeEnd);
}

long processId() {
  return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace pw
