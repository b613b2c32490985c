// Tests of the Windows file-system layer: paths with drive letters, both slashes and
// long names, names in code page 437, case, and replacement of a file in use.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// Closes `held` after `ms` milliseconds, as a BBS node lets go of a file, having written
// `saved` into it first, on a thread of the system's (the runtime's win32 thread model
// has no std::thread); `join` waits for it.
struct LetGoLater {
  HANDLE held;
  DWORD ms;
  std::string_view saved;
  HANDLE thread = nullptr;

  LetGoLater(HANDLE file, DWORD wait, std::string_view save = {})
      : held(file), ms(wait), saved(save) {
    thread = ::CreateThread(nullptr, 0, &LetGoLater::run, this, 0, nullptr);
  }
  LetGoLater(const LetGoLater&) = delete;
  LetGoLater& operator=(const LetGoLater&) = delete;
  ~LetGoLater() { join(); }
  void join() {
    if (thread == nullptr) return;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    thread = nullptr;
  }
  static DWORD WINAPI run(void* self) {
    auto* later = static_cast<LetGoLater*>(self);
    ::Sleep(later->ms);
    DWORD written = 0;
    if (!later->saved.empty()) {
      ::WriteFile(later->held, later->saved.data(), static_cast<DWORD>(later->saved.size()),
                  &written, nullptr);
    }
    ::CloseHandle(later->held);
    return 0;
  }
};

// The wide form of a path of the program (UTF-8), for the system calls that set up a
// case.
fs::path wide(const std::string& path) {
  const int size = static_cast<int>(path.size());
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  text.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, text.data(), size)));
  return fs::path(text);
}

void writeWide(const fs::path& path, std::string_view bytes) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path.string();
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

std::string readAll(const std::string& path) {
  Result<InputFile> file = openForReading(path);
  if (!file) return "<cannot open>";
  std::string content;
  char buffer[256];
  for (;;) {
    Result<std::size_t> count = readSome(*file, buffer, sizeof buffer);
    if (!count || *count == 0) break;
    content.append(buffer, *count);
  }
  return content;
}

// Replaces `path` with `content` through `tempName`; the first failure, if any.
std::optional<Error> replace(const std::string& path, std::string_view tempName,
                             std::string_view content) {
  Result<Directory> dir = openDirectory(parentDirectory(path));
  if (!dir) return dir.error();
  Result<ReplacementFile> file = beginReplacement(*dir, fileNameOf(path), tempName);
  if (!file) return file.error();
  if (Result<void> written = writeToReplacement(*file, content); !written) return written.error();
  Result<Committed> committed = commitReplacement(*file, true);
  if (!committed) return committed.error();
  if (!committed->replaced) return Error{path, "not replaced"};
  return std::nullopt;
}

// The names in `dir` as the system spells them.
std::vector<std::wstring> entriesOf(const fs::path& dir) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(WinFileSystem, SeparatorsAndNames) {
  EXPECT_EQ(joinPath("C:\\SF", "DAILYLMT.DAT"), "C:\\SF\\DAILYLMT.DAT");
  struct Case {
    std::string in;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {"C:\\SF\\", "C:\\SF"},
      {"C:/SF/", "C:/SF"},
      {"C:\\SF", "C:\\SF"},
      {"C:\\SF\\\\", "C:\\SF\\"},
      {"\\\\server\\share\\sf\\", "\\\\server\\share\\sf"},
      {"\\", ""},
      {"C:\\", "C:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removeTrailingSeparator(c.in), c.trimmed) << c.in;
  }
  EXPECT_EQ(fileNameOf("C:\\SF\\DAILYLMT.DAT"), "DAILYLMT.DAT");
  EXPECT_EQ(fileNameOf("C:/SF/display/SOP10.CLR"), "SOP10.CLR");
  EXPECT_EQ(fileNameOf("C:/SF\\mixed/SOP10.BBS"), "SOP10.BBS");
}

TEST(WinFileSystem, DirectoriesAndFilesInEveryPathForm) {
  ScratchDir dir;
  fs::create_directory(wide(dir.path) / "bbs");
  writeWide(wide(dir.path) / "bbs" / "DAILYLMT.DAT", "10\r\n");
  std::string forward = dir.path + "/bbs";
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  char drive[] = "?:";
  drive[0] = dir.path[0];
  struct Case {
    std::string path;
    bool directory;
    bool file;
  };
  const std::vector<Case> cases = {
      {"", false, false},
      {dir.path, true, false},
      {dir.file("bbs"), true, false},
      {forward, true, false},
      {forward + "/DAILYLMT.DAT", false, true},
      {dir.file("bbs\\..\\bbs\\DAILYLMT.DAT"), false, true},
      {dir.file("bbs\\dailylmt.dat"), false, true},
      {dir.file("missing"), false, false},
      {std::string(drive) + "\\", true, false},
      // A drive without a backslash is its root: the program joins "C:" + "\NAME".
      {drive, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(openDirectory(c.path).ok(), c.directory);
    EXPECT_EQ(openForReading(c.path).ok(), c.file);
  }
}

// Nothing there and a directory of the name are no failure; a file Windows refuses to
// remove (read-only) is one, with its reason, and stays.
TEST(WinFileSystem, RemovingALeftOverFileTellsWhyItStays) {
  ScratchDir dir;
  std::filesystem::create_directory(wide(dir.path) / "SUB.pwtmp");
  writeWide(wide(dir.path) / "KEPT.pwtmp", "left over");
  ASSERT_TRUE(
      ::SetFileAttributesW((wide(dir.path) / "KEPT.pwtmp").c_str(), FILE_ATTRIBUTE_READONLY));
  writeWide(wide(dir.path) / "GONE.pwtmp", "left over");
  const Directory held = dir.open();
  EXPECT_TRUE(removeFileIfPresent(held, "NONE.pwtmp").ok());
  EXPECT_TRUE(removeFileIfPresent(held, "SUB.pwtmp").ok());
  EXPECT_TRUE(removeFileIfPresent(held, "GONE.pwtmp").ok());
  const Result<void> refused = removeFileIfPresent(held, "KEPT.pwtmp");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::kAccessRefused);
  EXPECT_EQ(refused.error().path, dir.file("KEPT.pwtmp"));
  EXPECT_EQ(listDirectory(held).value().names,
            (std::vector<std::string>{"KEPT.pwtmp", "SUB.pwtmp"}));
  ::SetFileAttributesW((wide(dir.path) / "KEPT.pwtmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinFileSystem, NamesMatchIgnoringCase) {
  ScratchDir dir;
  writeWide(wide(dir.path) / "dailylmt.dat", "lower case copy from DOS");
  const Directory held = dir.open();
  const std::string found = dir.file(findName(held, "DAILYLMT.DAT").value());
  EXPECT_EQ(readAll(found), "lower case copy from DOS");
  const DirectoryListing listed = listDirectory(held).value();
  EXPECT_EQ(listed.names, std::vector<std::string>{"dailylmt.dat"});
  EXPECT_EQ(readAll(dir.file(findListedName(listed, "DAILYLMT.DAT"))), "lower case copy from DOS");
  // Replacing under the upper-case name replaces the one file, not a second beside it.
  EXPECT_FALSE(replace(found, "DAILYLMT.NEW", "cleaned"));
  EXPECT_EQ(entriesOf(wide(dir.path)).size(), 1u);
  EXPECT_EQ(readAll(dir.file("DailyLmt.Dat")), "cleaned");
}

TEST(WinFileSystem, NamesAreCodePage437) {
  ScratchDir dir;
  // 0x82 is e acute and 0x9B the cent sign in code page 437.
  EXPECT_FALSE(replace(dir.file("SOP\x82\x9B.CLR"), "SOP.TMP", "menu"));
  EXPECT_EQ(entriesOf(wide(dir.path)), std::vector<std::wstring>{L"SOP\u00e9\u00a2.CLR"});
  EXPECT_EQ(listDirectory(dir.open()).value().names, std::vector<std::string>{"SOP\x82\x9B.CLR"});
  // As a path the name is the program's text, UTF-8.
  EXPECT_EQ(readAll(dir.file("SOP\xC3\xA9\xC2\xA2.CLR")), "menu");
  EXPECT_EQ(pathIn(dir.open(), "SOP\x82\x9B.CLR"), dir.file("SOP\xC3\xA9\xC2\xA2.CLR"));
  // A name the code page cannot spell is listed with '?', never as another name.
  writeWide(wide(dir.path) / L"\u0416.DAT", "");
  EXPECT_EQ(listDirectory(dir.open()).value().names,
            (std::vector<std::string>{"?.DAT", "SOP\x82\x9B.CLR"}));
}

// Folders whose names code page 437 cannot spell (Polish, Greek, Cyrillic) are opened,
// read, written and listed by their UTF-8 paths, and told by them.
TEST(WinFileSystem, FoldersOutsideCodePage437) {
  ScratchDir scratch;
  const std::wstring names[] = {L"\u0141\u00D3D\u0179", L"\u03A3\u03A6", L"\u0414\u041E\u0421"};
  const std::string utf8Names[] = {
      "\xC5\x81\xC3\x93"
      "D\xC5\xB9",
      "\xCE\xA3\xCE\xA6", "\xD0\x94\xD0\x9E\xD0\xA1"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(utf8Names[i]);
    const fs::path folder = wide(scratch.path) / names[i];
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
    writeWide(folder / L"DAILYLMT.DAT", "10\r\n");
    const std::string path = scratch.file(utf8Names[i]);
    Result<Directory> held = openDirectory(path);
    ASSERT_TRUE(held) << held.error().reason;
    EXPECT_EQ(listDirectory(*held).value().names, std::vector<std::string>{"DAILYLMT.DAT"});
    EXPECT_EQ(readAll(joinPath(path, "DAILYLMT.DAT")), "10\r\n");
    EXPECT_FALSE(replace(joinPath(path, "SOP10.CLR"), "SOP10.TMP", "menu"));
    EXPECT_EQ(entriesOf(folder), (std::vector<std::wstring>{L"DAILYLMT.DAT", L"SOP10.CLR"}));
    EXPECT_EQ(fullPath(path), path);
    Result<InputFile> missing = openForReading(*held, "SFMAIN.MNU");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().path, joinPath(path, "SFMAIN.MNU"));
  }
  // Listed as names, which are the BBS's code page 437: '?' for what it lacks.
  EXPECT_EQ(listDirectory(scratch.open()).value().names,
            (std::vector<std::string>{"???", "??D?", "\xE4\xE8"}));
}

TEST(WinFileSystem, PathsPastMaxPath) {
  ScratchDir dir;
  std::string deep = dir.path;
  const std::string component(60, 'd');
  for (int i = 0; i < 5; ++i) {
    deep += "\\" + component;
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + wide(deep).wstring()).c_str(), nullptr))
        << ::GetLastError();
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_TRUE(openDirectory(deep + "\\"));
  Result<Directory> held = openDirectory(deep);
  ASSERT_TRUE(held);
  const std::string file = joinPath(deep, "DAILYLMT.DAT");
  EXPECT_FALSE(replace(file, "DAILYLMT.NEW", "10\r\n"));
  EXPECT_EQ(readAll(file), "10\r\n");
  EXPECT_EQ(listDirectory(*held).value().names, std::vector<std::string>{"DAILYLMT.DAT"});
  EXPECT_FALSE(replace(file, "DAILYLMT.NEW", "20\r\n"));
  EXPECT_EQ(readAll(file), "20\r\n");
}

// A share whose long names take the \\?\UNC\ form.
TEST(WinFileSystem, SharePathsPastMaxPath) {
  WineShare share;
  if (share.path.empty()) GTEST_SKIP() << "a share of the test's own is made only under Wine";
  std::string deep = share.path;
  fs::path deepDir = share.dir;
  const std::string component(60, 'd');
  for (int i = 0; i < 5; ++i) {
    deep += "\\" + component;
    deepDir /= component;
    ASSERT_TRUE(::CreateDirectoryW(deepDir.c_str(), nullptr)) << ::GetLastError();
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  Result<Directory> held = openDirectory(deep);
  ASSERT_TRUE(held);
  const std::string file = joinPath(deep, "DAILYLMT.DAT");
  EXPECT_FALSE(replace(file, "DAILYLMT.NEW", "10\r\n"));
  EXPECT_EQ(readAll(file), "10\r\n");
  EXPECT_EQ(listDirectory(*held).value().names, std::vector<std::string>{"DAILYLMT.DAT"});
  EXPECT_NE(::GetFileAttributesW((deepDir / "DAILYLMT.DAT").c_str()), INVALID_FILE_ATTRIBUTES)
      << "written where the share leads";
}

// "C:" alone is the drive's root, as every name joined to it is, not the drive's current
// directory: the two are told apart by their entries, the current one made empty.
TEST(WinFileSystem, ABareDriveIsItsRoot) {
  ScratchDir dir;
  const fs::path current = wide(dir.file("current"));
  fs::create_directory(current);
  wchar_t saved[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(current.c_str()));
  const std::string drive = dir.path.substr(0, 2);
  Result<Directory> bare = openDirectory(drive);
  Result<Directory> root = openDirectory(drive + "\\");
  Result<Directory> here = openDirectory(".");
  ASSERT_TRUE(bare && root && here);
  const std::vector<std::string> bareNames = listDirectory(*bare).value().names;
  const std::vector<std::string> hereNames = listDirectory(*here).value().names;
  const std::vector<std::string> rootNames = listDirectory(*root).value().names;
  here = Error{};  // the current directory let go before it is left
  ::SetCurrentDirectoryW(saved);
  EXPECT_FALSE(bareNames.empty());
  EXPECT_EQ(bareNames, rootNames);
  EXPECT_TRUE(hereNames.empty());
}

TEST(WinFileSystem, ReplacementKeepsHiddenAndLeavesNoTemp) {
  ScratchDir dir;
  const std::string path = dir.file("SFDOOR.MNU");
  writeWide(wide(dir.path) / "SFDOOR.MNU", "old");
  ASSERT_TRUE(::SetFileAttributesW((wide(dir.path) / "SFDOOR.MNU").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(replace(path, "SFDOOR.NEW", "new"));
  EXPECT_EQ(readAll(path), "new");
  const DWORD attributes = ::GetFileAttributesW((wide(dir.path) / "SFDOOR.MNU").c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(entriesOf(wide(dir.path)).size(), 1u);
}

TEST(WinFileSystem, FailuresLeaveTheOldFileAndNoTemp) {
  struct Case {
    const char* name;
    HANDLE (*prepare)(const ScratchDir&);  // returns a handle to close afterwards
    std::string finalName;
    const char* reason;  // expected reason, or "" for any the system gives
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      // Refused before a temporary file is made, as on POSIX (Windows would refuse the
      // rename onto a directory as access denied).
      {"the final name is a directory",
       [](const ScratchDir& d) {
         fs::create_directory(wide(d.path) / "D.DAT");
         return INVALID_HANDLE_VALUE;
       },
       "D.DAT", "", ErrorKind::kIsDirectory},
      {"a colon would write a stream of another file",
       [](const ScratchDir&) { return INVALID_HANDLE_VALUE; }, "A:1.DAT", "", ErrorKind::kNotFound},
      {"held open by another program",
       [](const ScratchDir& d) {
         return ::CreateFileW((wide(d.path) / "A.DAT").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
       },
       "A.DAT", "it is in use by another program", ErrorKind::kInUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeWide(wide(dir.path) / "A.DAT", "old");
    const HANDLE held = c.prepare(dir);
    std::optional<Error> error = replace(dir.file(c.finalName), "A.NEW", "new");
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, dir.file(c.finalName));
    EXPECT_EQ(error->kind, c.kind);
    if (*c.reason != '\0') {
      EXPECT_EQ(error->reason, c.reason);
    } else {
      EXPECT_FALSE(error->reason.empty());
    }
    EXPECT_EQ(readAll(dir.file("A.DAT")), "old");
    EXPECT_FALSE(fs::exists(wide(dir.path) / "A.NEW"));
    EXPECT_FALSE(fs::exists(wide(dir.path) / "A"));
  }
}

TEST(WinFileSystem, FileInUseForAMomentIsReplaced) {
  ScratchDir dir;
  writeWide(wide(dir.path) / "SOP10.CLR", "old");
  const HANDLE held = ::CreateFileW((wide(dir.path) / "SOP10.CLR").c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The BBS lets go while the replacement is still trying.
  LetGoLater bbs(held, 300);
  std::optional<Error> error = replace(dir.file("SOP10.CLR"), "SOP10.TMP", "new");
  bbs.join();
  EXPECT_FALSE(error.has_value()) << error->reason;
  EXPECT_EQ(readAll(dir.file("SOP10.CLR")), "new");
}

// A replacement of A.DAT in `held` through A.NEW, begun from the file as read, which is
// closed before the commit as the cleaner does: Windows renames over no open file.
Result<ReplacementFile> replacementOfRead(const Directory& held) {
  Result<InputFile> source = openForReading(held, "A.DAT");
  if (!source) return source.error();
  return beginReplacement(held, "A.DAT", "A.NEW", &*source);
}

TEST(WinFileSystem, ReplacementFromASourceSkipsAFileChangedMeanwhile) {
  struct Case {
    const char* name;
    void (*change)(const ScratchDir&);  // what another program does while we work
    bool replaced;
    const char* left;  // A.DAT afterwards
  };
  const std::vector<Case> cases = {
      {"unchanged", [](const ScratchDir&) {}, true, "cleaned"},
      {"saved again, longer",
       [](const ScratchDir& d) { writeWide(wide(d.file("A.DAT")), "newer and longer"); }, false,
       "newer and longer"},
      {"saved as a new file of the same size",
       [](const ScratchDir& d) {
         writeWide(wide(d.file("B.DAT")), "ne\r\n");
         ::MoveFileExW(wide(d.file("B.DAT")).c_str(), wide(d.file("A.DAT")).c_str(),
                       MOVEFILE_REPLACE_EXISTING);
       },
       false, "ne\r\n"},
      {"removed", [](const ScratchDir& d) { ::DeleteFileW(wide(d.file("A.DAT")).c_str()); }, false,
       "<cannot open>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeWide(wide(dir.file("A.DAT")), "ol\r\n");
    const Directory held = dir.open();
    Result<ReplacementFile> file = replacementOfRead(held);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeToReplacement(*file, "cleaned"));
    c.change(dir);
    Result<Committed> committed = commitReplacement(*file, true);
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->replaced, c.replaced);
    EXPECT_EQ(readAll(dir.file("A.DAT")), c.left);
    EXPECT_FALSE(fs::exists(wide(dir.file("A.NEW"))));
  }
}

// A node that opened the file for writing just before the rename, as DOS programs open
// a file to save it, makes the rename wait; what it wrote before letting go is kept.
TEST(WinFileSystem, ReplacementKeepsWhatANodeHoldingTheFileSavedMeanwhile) {
  ScratchDir dir;
  writeWide(wide(dir.file("A.DAT")), "ol\r\r\n");
  const Directory held = dir.open();
  Result<ReplacementFile> file = replacementOfRead(held);
  ASSERT_TRUE(file);
  ASSERT_TRUE(writeToReplacement(*file, "ol\r\n"));
  // Shared for reading and writing, never for deletion, as NTVDM opens for DOS.
  const HANDLE node = ::CreateFileW(wide(dir.file("A.DAT")).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(node, INVALID_HANDLE_VALUE);
  LetGoLater save(node, 300, "saved by the node\r\n");
  Result<Committed> committed = commitReplacement(*file, true);
  save.join();
  ASSERT_TRUE(committed) << committed.error().reason;
  EXPECT_FALSE(committed->replaced);
  EXPECT_EQ(readAll(dir.file("A.DAT")), "saved by the node\r\n");
  EXPECT_FALSE(fs::exists(wide(dir.file("A.NEW"))));
}

// A second process of this test program, started with PW_LOCK_PROBE set to a
// directory, only tries that directory's lock: its exit status is 0 when it found the
// lock busy, 1 when it got it, 2 when it failed.
const int lockProbe = [] {
  wchar_t dir[MAX_PATH];
  if (::GetEnvironmentVariableW(L"PW_LOCK_PROBE", dir, MAX_PATH) == 0) return 0;
  std::string path;
  for (const wchar_t* c = dir; *c != 0; ++c) path.push_back(static_cast<char>(*c));
  Result<DirectoryLock> lock = lockDirectoryAt(path);
  ::ExitProcess(!lock ? 2u : lock->busy ? 0u : 1u);
  return 0;
}();

// The exit status of a lock probe on `dir` in another process.
DWORD probeLockInAnotherProcess(const std::string& dir) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  ::SetEnvironmentVariableW(L"PW_LOCK_PROBE", wide(dir).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(self) + L"\"";
  const BOOL started = ::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::SetEnvironmentVariableW(L"PW_LOCK_PROBE", nullptr);
  if (!started) return 3;
  ::WaitForSingleObject(process.hProcess, 30000);
  DWORD status = 4;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

TEST(WinFileSystem, DirectoryLockIsTakenOnceAndDroppedWithItsHolder) {
  ScratchDir dir;
  {
    Result<DirectoryLock> first = lockDirectoryAt(dir.path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->busy);
    EXPECT_NE(first->handle, kNoHandle);
    EXPECT_TRUE(fs::is_regular_file(wide(dir.file("PNLWRT.LCK"))));
    // The same directory under another name: nothing more to take.
    Result<DirectoryLock> again = lockDirectoryAt(dir.path + "/.", &*first);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->busy);
    EXPECT_EQ(again->handle, kNoHandle);
    // Another directory on the same volume is locked for real, the first one held.
    const std::string other = dir.file("display");
    ASSERT_TRUE(fs::create_directory(wide(other)));
    Result<DirectoryLock> second = lockDirectoryAt(other, &*first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->busy);
    EXPECT_NE(second->handle, kNoHandle) << "another directory taken as the one held";
    EXPECT_EQ(probeLockInAnotherProcess(dir.path), 0u) << "not busy for another process";
    EXPECT_EQ(probeLockInAnotherProcess(other), 0u) << "the other directory not busy";
  }
  EXPECT_EQ(probeLockInAnotherProcess(dir.path), 1u) << "not dropped with its holder";
}

// Held without sharing: read once the holder lets go within the retries, else told as
// in use.
TEST(WinFileSystem, FileInUseForAMomentIsRead) {
  ScratchDir dir;
  writeWide(wide(dir.path) / "DAILYLMT.DAT", "10\r\n");
  for (bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go after 300 ms" : "held throughout");
    const HANDLE held = ::CreateFileW((wide(dir.path) / "DAILYLMT.DAT").c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    LetGoLater bbs(held, letGo ? 300 : 3000);
    Result<FileBytes> read = readFileUpTo(dir.file("DAILYLMT.DAT"), 100);
    bbs.join();
    if (letGo) {
      ASSERT_TRUE(read) << read.error().reason;
      EXPECT_EQ(read->bytes, "10\r\n");
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind, ErrorKind::kInUse);
      EXPECT_EQ(read.error().reason, "it is in use by another program");
    }
  }
}

TEST(WinFileSystem, OpenForReadingFailures) {
  ScratchDir dir;
  Result<InputFile> missing = openForReading(dir.file("missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().path, dir.file("missing"));
  EXPECT_FALSE(missing.error().reason.empty());
  EXPECT_EQ(missing.error().reason.find_first_of("\r\n"), std::string::npos);
  Result<InputFile> directory = openForReading(dir.path);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().reason, "Is a directory");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// A directory the program holds cannot be renamed or removed, so its path names it to
// the end; its files are named from the system's own name of it, whatever form of its
// path was opened. Closed, it can be renamed again.
TEST(WinFileSystem, AHeldDirectoryCannotBeRenamedAndItsFilesAreNamedFromIt) {
  ScratchDir scratch;
  const fs::path bbs = wide(scratch.file("bbs"));
  ASSERT_TRUE(::CreateDirectoryW(bbs.c_str(), nullptr));
  std::string forward = scratch.file("bbs");
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  {
    Result<Directory> dir = openDirectory(forward);
    ASSERT_TRUE(dir) << dir.error().reason;
    EXPECT_EQ(dir->path, forward);
    const fs::path moved = wide(scratch.file("moved"));
    EXPECT_FALSE(::MoveFileExW(bbs.c_str(), moved.c_str(), 0)) << "renamed while held";
    EXPECT_FALSE(::RemoveDirectoryW(bbs.c_str())) << "removed while held";
    Result<ReplacementFile> file = beginReplacement(*dir, "DAILYLMT.DAT", "DAILYLMT.NEW");
    ASSERT_TRUE(file) << file.error().reason;
    ASSERT_TRUE(writeToReplacement(*file, "10\r\n"));
    Result<Committed> committed = commitReplacement(*file, true);
    ASSERT_TRUE(committed) << committed.error().reason;
    EXPECT_EQ(readAll(scratch.file("bbs\\DAILYLMT.DAT")), "10\r\n");
    Result<FileBytes> read = readFileUpTo(*dir, "dailylmt.dat", 100);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "10\r\n");
    EXPECT_EQ(listDirectory(*dir).value().names, std::vector<std::string>{"DAILYLMT.DAT"});
    Result<DirectoryLock> lock = tryLockDirectory(*dir);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->path, forward + "\\PNLWRT.LCK");
  }
  EXPECT_TRUE(::MoveFileExW(bbs.c_str(), wide(scratch.file("moved")).c_str(), 0))
      << ::GetLastError();
}

TEST(WinFileSystem, OpeningADirectoryTellsWhatIsThere) {
  ScratchDir scratch;
  writeWide(wide(scratch.file("file")), "x");
  struct Case {
    std::string path;
    ErrorKind kind;
  };
  for (const Case& c : std::vector<Case>{{scratch.file("missing"), ErrorKind::kNotFound},
                                         {scratch.file("file"), ErrorKind::kNotDirectory},
                                         {"", ErrorKind::kNotFound}}) {
    Result<Directory> dir = openDirectory(c.path);
    ASSERT_FALSE(dir) << c.path;
    EXPECT_EQ(dir.error().kind, c.kind) << c.path;
  }
}

}  // namespace
}  // namespace pw
