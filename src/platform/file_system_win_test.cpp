// Tests of the Windows file-system layer: paths with drive letters, both slashes and
// long names, names in code page 437, case, and replacement of a file in use.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bbsdata/file_system.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with its content.
struct WinScratchDir {
  fs::path root;
  std::string path;  // in code page 437 bytes, as the program's paths are

  WinScratchDir() {
    // Wine gives new processes the same small ids again: the tick count tells them apart.
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("pw-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount()) + "-" + std::to_string(++counter));
    fs::create_directories(root);
    path = root.string();
  }
  WinScratchDir(const WinScratchDir&) = delete;
  WinScratchDir& operator=(const WinScratchDir&) = delete;
  ~WinScratchDir() { removeTree(L"\\\\?\\" + fs::absolute(root).wstring()); }

  // The C++ library cannot remove names past MAX_PATH; the \\?\ form can.
  static void removeTree(const std::wstring& dir) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = dir + L"\\" + name;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          removeTree(path);
        } else {
          ::DeleteFileW(path.c_str());
        }
      } while (::FindNextFileW(search, &entry));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(dir.c_str());
  }
  std::string file(std::string_view name) const { return path + "\\" + std::string(name); }
};

void writeWide(const fs::path& path, std::string_view bytes) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path.string();
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

std::string readAll(const std::string& path) {
  InputFile file;
  if (openForReading(path, file)) return "<cannot open>";
  std::string content;
  char buffer[256];
  FsError error;
  while (std::optional<std::size_t> count = readSome(file, buffer, sizeof buffer, error)) {
    if (*count == 0) break;
    content.append(buffer, *count);
  }
  return content;
}

std::optional<FsError> replace(const std::string& path, std::string_view tempName,
                               std::string_view content) {
  ReplacementFile file;
  if (auto error = beginReplacement(path, tempName, file)) return error;
  if (auto error = writeAll(file, content)) return error;
  return commitReplacement(file, true);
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
  WinScratchDir dir;
  fs::create_directory(dir.root / "bbs");
  writeWide(dir.root / "bbs" / "DAILYLMT.DAT", "10\r\n");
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
    EXPECT_EQ(isDirectory(c.path), c.directory);
    EXPECT_EQ(isFile(c.path), c.file);
  }
}

TEST(WinFileSystem, NamesMatchIgnoringCase) {
  WinScratchDir dir;
  writeWide(dir.root / "dailylmt.dat", "lower case copy from DOS");
  const std::string found = findFile(dir.path, "DAILYLMT.DAT");
  EXPECT_TRUE(isFile(found));
  EXPECT_EQ(readAll(found), "lower case copy from DOS");
  const std::vector<std::string> listed = listDirectory(dir.path);
  EXPECT_EQ(listed, std::vector<std::string>{"dailylmt.dat"});
  EXPECT_EQ(readAll(findListedFile(dir.path, listed, "DAILYLMT.DAT")), "lower case copy from DOS");
  // Replacing under the upper-case name replaces the one file, not a second beside it.
  EXPECT_FALSE(replace(found, "DAILYLMT.NEW", "cleaned"));
  EXPECT_EQ(entriesOf(dir.root).size(), 1u);
  EXPECT_EQ(readAll(dir.file("DailyLmt.Dat")), "cleaned");
}

TEST(WinFileSystem, NamesAreCodePage437) {
  WinScratchDir dir;
  // 0x82 is e acute and 0x9B the cent sign in code page 437.
  EXPECT_FALSE(replace(dir.file("SOP\x82\x9B.CLR"), "SOP.TMP", "menu"));
  EXPECT_EQ(entriesOf(dir.root), std::vector<std::wstring>{L"SOP\u00e9\u00a2.CLR"});
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"SOP\x82\x9B.CLR"});
  EXPECT_EQ(readAll(dir.file("SOP\x82\x9B.CLR")), "menu");
  // A name the code page cannot spell is listed with '?', never as another name.
  writeWide(dir.root / L"\u0416.DAT", "");
  EXPECT_EQ(listDirectory(dir.path), (std::vector<std::string>{"?.DAT", "SOP\x82\x9B.CLR"}));
}

TEST(WinFileSystem, PathsPastMaxPath) {
  WinScratchDir dir;
  std::string deep = dir.path;
  const std::string component(60, 'd');
  for (int i = 0; i < 5; ++i) {
    deep += "\\" + component;
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + fs::absolute(deep).wstring()).c_str(), nullptr))
        << ::GetLastError();
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_TRUE(isDirectory(deep));
  EXPECT_TRUE(isDirectory(deep + "\\"));
  const std::string file = joinPath(deep, "DAILYLMT.DAT");
  EXPECT_FALSE(replace(file, "DAILYLMT.NEW", "10\r\n"));
  EXPECT_TRUE(isFile(file));
  EXPECT_EQ(readAll(file), "10\r\n");
  EXPECT_EQ(listDirectory(deep), std::vector<std::string>{"DAILYLMT.DAT"});
  EXPECT_FALSE(replace(file, "DAILYLMT.NEW", "20\r\n"));
  EXPECT_EQ(readAll(file), "20\r\n");
}

TEST(WinFileSystem, ReplacementKeepsHiddenAndLeavesNoTemp) {
  WinScratchDir dir;
  const std::string path = dir.file("SFDOOR.MNU");
  writeWide(dir.root / "SFDOOR.MNU", "old");
  ASSERT_TRUE(::SetFileAttributesW((dir.root / "SFDOOR.MNU").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(replace(path, "SFDOOR.NEW", "new"));
  EXPECT_EQ(readAll(path), "new");
  const DWORD attributes = ::GetFileAttributesW((dir.root / "SFDOOR.MNU").c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(entriesOf(dir.root).size(), 1u);
}

TEST(WinFileSystem, FailuresLeaveTheOldFileAndNoTemp) {
  struct Case {
    const char* name;
    HANDLE (*prepare)(const WinScratchDir&);  // returns a handle to close afterwards
    std::string finalName;
    const char* reason;  // expected reason, or "" for any the system gives
  };
  const std::vector<Case> cases = {
      {"the final name is a directory",
       [](const WinScratchDir& d) {
         fs::create_directory(d.root / "D.DAT");
         return INVALID_HANDLE_VALUE;
       },
       "D.DAT", ""},
      {"a colon would write a stream of another file",
       [](const WinScratchDir&) { return INVALID_HANDLE_VALUE; }, "A:1.DAT", ""},
      {"held open by another program",
       [](const WinScratchDir& d) {
         return ::CreateFileW((d.root / "A.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
       },
       "A.DAT", "it is in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinScratchDir dir;
    writeWide(dir.root / "A.DAT", "old");
    const HANDLE held = c.prepare(dir);
    std::optional<FsError> error = replace(dir.file(c.finalName), "A.NEW", "new");
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, dir.file(c.finalName));
    if (*c.reason != '\0') {
      EXPECT_EQ(error->reason, c.reason);
    } else {
      EXPECT_FALSE(error->reason.empty());
    }
    EXPECT_EQ(readAll(dir.file("A.DAT")), "old");
    EXPECT_FALSE(fs::exists(dir.root / "A.NEW"));
    EXPECT_FALSE(fs::exists(dir.root / "A"));
  }
}

TEST(WinFileSystem, FileInUseForAMomentIsReplaced) {
  WinScratchDir dir;
  writeWide(dir.root / "SOP10.CLR", "old");
  const HANDLE held = ::CreateFileW((dir.root / "SOP10.CLR").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The BBS lets go while the replacement is still trying.
  std::thread bbs([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(held);
  });
  std::optional<FsError> error = replace(dir.file("SOP10.CLR"), "SOP10.TMP", "new");
  bbs.join();
  EXPECT_FALSE(error.has_value()) << error->reason;
  EXPECT_EQ(readAll(dir.file("SOP10.CLR")), "new");
}

TEST(WinFileSystem, OpenForReadingFailures) {
  WinScratchDir dir;
  InputFile file;
  std::optional<FsError> missing = openForReading(dir.file("missing"), file);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->path, dir.file("missing"));
  EXPECT_FALSE(missing->reason.empty());
  EXPECT_EQ(missing->reason.find('\r'), std::string::npos);
  std::optional<FsError> directory = openForReading(dir.path, file);
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->reason, "Is a directory");
  EXPECT_EQ(file.handle, nullptr);
}

}  // namespace
}  // namespace pw
