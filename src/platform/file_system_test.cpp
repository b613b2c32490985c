// Tests of the file-system layer that hold on every host: the kind each host gives a
// failure, whole files read up to a limit or compared, what a file's facts say, and
// which paths are absolute.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace pw {
namespace {

#ifdef _WIN32
// Tells the tables below which host's column to check. As a plain constant, it keeps both columns
// and both branches of an if compiled on every host.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(FileSystemErrors, KindsComeFromTheSystem) {
  ScratchDir dir;
  writeBytes(dir.file("plain"), "x");
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    const char* name;
    std::string path;
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"missing file", dir.file("missing"), ErrorKind::kNotFound},
      {"missing directory on the way", joinPath(dir.file("gone"), "X.DAT"), ErrorKind::kNotFound},
      {"a file on the way", joinPath(dir.file("plain"), "X.DAT"), ErrorKind::kNotFound},
      {"a directory", dir.file("sub"), ErrorKind::kIsDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<InputFile> opened = openForReading(c.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, c.kind);
    EXPECT_EQ(opened.error().path, c.path);
    EXPECT_FALSE(opened.error().reason.empty());
    Result<FileBytes> read = readFileUpTo(c.path, 10);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, c.kind);
  }
  // Both hosts tell a directory in the same words.
  EXPECT_EQ(openForReading(dir.file("sub")).error().reason, "Is a directory");
  const Directory held = dir.open();
  Result<std::int64_t> time = modificationTime(held, "missing");
  ASSERT_FALSE(time);
  EXPECT_EQ(time.error().kind, ErrorKind::kNotFound);
  EXPECT_EQ(time.error().path, dir.file("missing"));
  EXPECT_EQ(openDirectory(dir.file("gone")).error().kind, ErrorKind::kNotFound);
}

TEST(FileSystem, ReadFileUpToALimit) {
  ScratchDir dir;
  constexpr std::size_t kLimit = 100 * 1024;  // more than one piece of a read
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool truncated;
  };
  // Truncated means that at least one byte lies past the limit, so a file of exactly the limit is
  // whole: 102400 bytes give false, 102401 give true. A limit of 0 follows the same rule, with an
  // empty file whole and a file of one byte cut.
  const std::vector<Case> cases = {
      {0, kLimit, false},
      {5, kLimit, false},
      {kLimit - 1, kLimit, false},
      {kLimit, kLimit, false},
      {kLimit + 1, kLimit, true},
      {3 * kLimit, kLimit, true},
      {0, 0, false},
      {1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    std::string content(c.size, '\0');
    // A period of 23 does not divide the usual buffer sizes, so a piece read twice, skipped or
    // misplaced changes the letters: offset 65536 holds 'j' (65536 % 23 is 9) where offset 0 holds
    // 'a'.
    for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 23);
    // One name serves all cases, so each write has to replace the whole file: the empty case comes
    // right after one of 307200 bytes.
    writeBytes(dir.file("f"), content);
    Result<FileBytes> read = readFileUpTo(dir.file("f"), c.limit);
    ASSERT_TRUE(read) << read.error().reason;
    EXPECT_EQ(read->truncated, c.truncated);
    EXPECT_EQ(read->bytes, content.substr(0, c.limit));
  }
}

// Across the pieces of a read, a difference or a length off by one anywhere is seen.
TEST(FileSystem, FileHoldsExactlyTheBytes) {
  ScratchDir dir;
  constexpr std::size_t kBig = 150 * 1024;  // more than two pieces of a read
  std::string big(kBig, '\0');
  for (std::size_t i = 0; i < kBig; ++i) big[i] = static_cast<char>('a' + i % 23);
  std::string lastChanged = big;
  lastChanged.back() = '!';
  std::string firstChanged = big;
  firstChanged.front() = '!';
  struct Case {
    const char* name;
    std::string onDisk;
    std::string_view wanted;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"both empty", "", "", true},
      {"the same", "abc", "abc", true},
      {"the same, big", big, big, true},
      {"empty file", "", "abc", false},
      {"nothing wanted", "abc", "", false},
      {"one byte longer", "abcd", "abc", false},
      {"one byte shorter", "ab", "abc", false},
      {"big, one byte longer", big + "x", big, false},
      {"big, one byte shorter", big.substr(1), big, false},
      {"big, last byte differs", lastChanged, big, false},
      {"big, first byte differs", firstChanged, big, false},
  };
  const Directory held = dir.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir.file("f"), c.onDisk);
    Result<bool> holds = fileHolds(held, "f", c.wanted);
    ASSERT_TRUE(holds) << holds.error().reason;
    EXPECT_EQ(*holds, c.holds);
  }
  Result<bool> missing = fileHolds(held, "missing", "abc");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
}

TEST(FileSystem, FileFactsTellSizeAndReadOnly) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  writeBytes(dir.file("plain"), "12345");
  writeBytes(dir.file("kept"), "123");
  // chmod a-w on POSIX; on Windows the read-only attribute (ATTRIB +R).
  fs::permissions(dir.file("kept"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory(dir.file("sub"));
  const Directory held = dir.open();
  Result<FileFacts> plain = fileFacts(held, "plain");
  ASSERT_TRUE(plain) << plain.error().reason;
  EXPECT_EQ(plain->size, 5u);
  EXPECT_FALSE(plain->readOnly);
  Result<FileFacts> kept = fileFacts(held, "kept");
  ASSERT_TRUE(kept) << kept.error().reason;
  EXPECT_EQ(kept->size, 3u);
  EXPECT_TRUE(kept->readOnly);
  EXPECT_EQ(fileFacts(held, "missing").error().kind, ErrorKind::kNotFound);
  EXPECT_EQ(fileFacts(held, "sub").error().kind, ErrorKind::kIsDirectory);
}

TEST(FileSystem, ModificationTimeFollowsTheFile) {
  ScratchDir dir;
  writeBytes(dir.file("old"), "x");
  writeBytes(dir.file("new"), "x");
  // Both set, as some hosts' std::filesystem reads a time to the second only.
  const auto now = std::filesystem::last_write_time(dir.file("new"));
  std::filesystem::last_write_time(dir.file("new"), now);
  std::filesystem::last_write_time(dir.file("old"), now - std::chrono::hours(1));
  const Directory held = dir.open();
  Result<std::int64_t> oldTime = modificationTime(held, "old");
  Result<std::int64_t> newTime = modificationTime(held, "new");
  ASSERT_TRUE(oldTime && newTime);
  EXPECT_EQ(*newTime - *oldTime, std::int64_t{3600} * 1000000000);
}

TEST(FileSystem, AbsolutePathsByTheHostsRules) {
  struct Case {
    std::string path;
    bool posix;
    bool windows;
  };
  // On POSIX only a leading '/' counts, and a backslash or a colon is an ordinary character of a
  // name. Windows takes a leading separator of either kind, or a drive letter, colon and separator
  // together.
  const std::vector<Case> cases = {
      {"/sfbbs", true, true},
      {"\\sfbbs", false, true},  // the current drive's root
      {"\\\\server\\share\\x", false, true},
      {"//server/share/x", true, true},
      {"C:\\x", false, true},
      {"c:/x", false, true},
      {"C:x", false, false},  // from drive C's own current directory
      {"C:", false, false},
      {"sfbbs", false, false},
      {"sf\\bbs", false, false},
      {".\\sfbbs", false, false},
      {"1:\\x", false, false},  // no drive letter
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAbsolutePath(c.path), kWindows ? c.windows : c.posix) << c.path;
  }
}

// The paths of PNLWRT.CFG, from its directory: on Windows "\\x" stays on its drive and
// "C:x" is taken from it when it is on C, else from C's root, whatever the current
// directory of the process.
TEST(FileSystem, PathsFromADirectory) {
  struct Case {
    std::string dir;
    std::string path;
    std::string posix;
    std::string windows;
  };
  const std::vector<Case> cases = {
      {"work", "bbs", "work/bbs", "work\\bbs"},
      {"work", "/sf/bbs", "/sf/bbs", "/sf/bbs"},
      {"work", "\\\\server\\share", "work/\\\\server\\share", "\\\\server\\share"},
      {"work", "D:\\sf", "work/D:\\sf", "D:\\sf"},
      {"D:\\SF\\PNLWRT", "\\SF", "D:\\SF\\PNLWRT/\\SF", "D:\\SF"},
      {"D:\\SF\\PNLWRT", "/SF/DISPLAY", "/SF/DISPLAY", "D:/SF/DISPLAY"},
      {"\\\\nas\\bbs\\pnlwrt", "\\SF", "\\\\nas\\bbs\\pnlwrt/\\SF", "\\\\nas\\bbs\\SF"},
      {"\\\\nas\\bbs", "\\SF", "\\\\nas\\bbs/\\SF", "\\\\nas\\bbs\\SF"},
      {"work", "\\sfbbs", "work/\\sfbbs", "\\sfbbs"},  // no drive to put it on
      {"D:\\SF\\PNLWRT", "D:SF", "D:\\SF\\PNLWRT/D:SF", "D:\\SF\\PNLWRT\\SF"},
      {"d:\\sf\\pnlwrt", "D:SF", "d:\\sf\\pnlwrt/D:SF", "d:\\sf\\pnlwrt\\SF"},
      {"D:\\SF\\PNLWRT", "D:", "D:\\SF\\PNLWRT/D:", "D:\\SF\\PNLWRT"},
      {"D:\\SF\\PNLWRT", "C:SF", "D:\\SF\\PNLWRT/C:SF", "C:\\SF"},
      {"\\\\nas\\bbs", "C:SF", "\\\\nas\\bbs/C:SF", "C:\\SF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathFromDirectory(c.dir, c.path), kWindows ? c.windows : c.posix)
        << c.dir << " + " << c.path;
  }
}

// Where a failure screen says a file was looked for: from the root, whatever the
// current directory.
TEST(FileSystem, FullPathsFromTheRoot) {
  const std::string here = std::filesystem::current_path().string();
  const std::string separator = kWindows ? "\\" : "/";
  struct Case {
    std::string path;
    std::string full;
  };
  // Not const, as each host adds rows of its own below. The empty path stays empty and does not
  // become the current directory, which "." does.
  std::vector<Case> cases = {
      {"", ""},
      {"PNLWRT.CFG", here + separator + "PNLWRT.CFG"},
      {"./PNLWRT.CFG", here + separator + "PNLWRT.CFG"},
      {".", here},
  };
  if (kWindows) {
    cases.push_back({"C:\\sf\\.\\bbs", "C:\\sf\\bbs"});
    // Windows keeps a closing separator and turns slashes into backslashes; the POSIX rows expect
    // the closing slash to be dropped, except for the root itself.
    cases.push_back({"C:/sf/bbs/", "C:\\sf\\bbs\\"});
  } else {
    cases.push_back({"/srv//bbs/./pnlwrt/", "/srv/bbs/pnlwrt"});
    // Dropping "bbs/.." by text alone would give "/srv/x", another place if bbs is a link to a
    // directory elsewhere.
    cases.push_back({"/srv/bbs/../x", "/srv/bbs/../x"});  // a link may stand for bbs
    cases.push_back({"/", "/"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(fullPath(c.path), c.full) << c.path;
  }
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// The system copies into a buffer at a cache line's start several times faster; a
// buffer of any size starts there and holds all its bytes, and a move keeps both.
TEST(ReadBuffer, StartsAtACacheLineWhateverItsSize) {
  for (std::size_t size :
       {std::size_t{1}, std::size_t{100}, std::size_t{64 * 1024}, std::size_t{1024 * 1024}}) {
    SCOPED_TRACE(size);
    ReadBuffer buffer(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 64, 0U);
    ASSERT_EQ(buffer.size(), size);
    buffer.data()[0] = 'a';
    buffer.data()[size - 1] = 'z';
    ReadBuffer moved = std::move(buffer);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(moved.data()) % 64, 0U);
    EXPECT_EQ(moved.data()[size - 1], 'z');
  }
}

}  // namespace
}  // namespace pw
