// Tests of the file-system layer on a scratch directory: lookups, case-insensitive
// finding, and file replacement that never loses the old file.
#include "bbsdata/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/scratch_dir_for_tests.h"

namespace pw {
namespace {

// Both functions use stat, which follows links, so a link is judged by what it leads to, and a
// path for which stat fails is neither a directory nor a file.
TEST(FileSystem, IsDirectoryAndIsFile) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  writeBytes(dir.file("plain"), "x");
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink(dir.file("plain"), dir.file("linkToFile"));
  std::filesystem::create_symlink(dir.file("sub"), dir.file("linkToDir"));
  // The target is never created, so stat fails here even though the link itself exists.
  std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  struct Case {
    std::string path;
    bool directory;
    bool file;
  };
  const std::vector<Case> cases = {
      {"", false, false},
      {dir.path, true, false},
      {dir.file("sub"), true, false},
      {dir.file("plain"), false, true},
      {dir.file("missing"), false, false},
      {dir.file("linkToFile"), false, true},
      {dir.file("linkToDir"), true, false},
      {dir.file("dangling"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isDirectory(c.path), c.directory);
    EXPECT_EQ(isFile(c.path), c.file);
  }
}

TEST(FileSystem, JoinAndTrailingSeparator) {
  EXPECT_EQ(joinPath("/bbs", "DAILYLMT.DAT"), "/bbs/DAILYLMT.DAT");
  EXPECT_EQ(joinPath("bbs", "X"), "bbs/X");
  struct Case {
    std::string in;
    std::string out;
  };
  // At most one separator goes: "/bbs//" keeps its first, and "/" becomes "", which joinPath turns
  // back into an absolute path because it always adds the separator.
  const std::vector<Case> cases = {
      {"/bbs/", "/bbs"}, {"/bbs", "/bbs"}, {"/bbs//", "/bbs/"}, {"", ""}, {"/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removeTrailingSeparator(c.in), c.out) << "input: \"" << c.in << "\"";
  }
}

// Needs a file system that tells upper from lower case; otherwise the names of the first case
// would be one file and the exact lookup would succeed for every case variant.
TEST(FileSystem, FindFileIgnoresAsciiCase) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string found;  // entry name expected in the result
  };
  // 'D' (0x44) sorts before 'd' (0x64), so "DailyLMT.dat" leads its listing and wins. The name
  // with byte 0xE9 has the same length as the wanted one, so the comparison gets as far as that
  // byte and fails there, not on the size.
  const std::vector<Case> cases = {
      {"exact", {"DAILYLMT.DAT", "dailylmt.dat"}, "DAILYLMT.DAT"},
      {"lower case copy from DOS", {"dailylmt.dat"}, "dailylmt.dat"},
      {"mixed case", {"DailyLmt.Dat"}, "DailyLmt.Dat"},
      {"several: smallest in byte order",
       {"dailylmt.dat", "DailyLMT.dat", "dAILYLMT.DAT"},
       "DailyLMT.dat"},
      {"none: the exact name", {"other.dat"}, "DAILYLMT.DAT"},
      {"non-ASCII byte is not folded", {"daily\xe9mt.dat"}, "DAILYLMT.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, since an entry left from an earlier one could match first.
    ScratchDir dir;
    for (const std::string& entry : c.entries) writeBytes(dir.file(entry), "");
    EXPECT_EQ(findFile(dir.path, "DAILYLMT.DAT"), dir.file(c.found));
    EXPECT_EQ(findListedFile(dir.path, listDirectory(dir.path), "DAILYLMT.DAT"), dir.file(c.found))
        << "listed once";
  }
  // A directory that cannot be opened lists as empty, so both lookups fall back to the exact name.
  EXPECT_EQ(findFile("/no/such/dir", "X.DAT"), "/no/such/dir/X.DAT");
  EXPECT_EQ(findListedFile("/no/such/dir", listDirectory("/no/such/dir"), "X.DAT"),
            "/no/such/dir/X.DAT");
}

TEST(FileSystem, ListedLookupSeesFilesMadeAfterTheListing) {
  ScratchDir dir;
  writeBytes(dir.file("sop10.clr"), "");
  const std::vector<std::string> names = listDirectory(dir.path);
  EXPECT_EQ(names, std::vector<std::string>{"sop10.clr"});
  writeBytes(dir.file("SOP20.CLR"), "");
  // Found by the lstat of the exact name, which does not consult the older listing.
  EXPECT_EQ(findListedFile(dir.path, names, "SOP20.CLR"), dir.file("SOP20.CLR"));
  // No entry has this exact name, so the match comes from the listing; a file added later under
  // another case would not be found this way.
  EXPECT_EQ(findListedFile(dir.path, names, "SOP10.CLR"), dir.file("sop10.clr"));
}

TEST(FileSystem, OpenForReadingFailures) {
  ScratchDir dir;
  InputFile file;
  auto missing = openForReading(dir.file("missing"), file);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->path, dir.file("missing"));
  EXPECT_FALSE(missing->reason.empty());
  // Opening a directory read-only succeeds, so this failure comes from the fstat check, which
  // reports EISDIR and closes the descriptor.
  auto directory = openForReading(dir.path, file);
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->path, dir.path);
  // The descriptor is stored only after all checks pass, so a failed open leaves the InputFile as
  // it was.
  EXPECT_EQ(file.fd, -1);
}

TEST(FileSystem, ReadSomeReadsToEnd) {
  ScratchDir dir;
  writeBytes(dir.file("f"), "hello");
  InputFile file;
  ASSERT_FALSE(openForReading(dir.file("f"), file));
  char buffer[8];
  FsError error;
  EXPECT_EQ(readSome(file, buffer, sizeof buffer, error), std::optional<std::size_t>(5));
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // A count of 0 marks the end of the file; only nullopt means failure.
  EXPECT_EQ(readSome(file, buffer, sizeof buffer, error), std::optional<std::size_t>(0));
}

// Replaces `path` with `content` through `tempName`; returns the first failure.
std::optional<FsError> replace(const std::string& path, std::string_view tempName,
                               std::string_view content) {
  // An early return leaves cleanup to the destructor, which does nothing more when the failed step
  // has already removed the temporary file.
  ReplacementFile file;
  if (auto error = beginReplacement(path, tempName, file)) return error;
  if (auto error = writeAll(file, content)) return error;
  return commitReplacement(file, true);
}

TEST(FileSystem, ReplacementKeepsModeAndCreatesNewFiles) {
  ScratchDir dir;
  const std::string path = dir.file("A.DAT");
  writeBytes(path, "old");
  ::chmod(path.c_str(), 0640);
  // The temporary file is created with 0666 less the umask, so 0640 can only come from the fchmod
  // in the commit.
  EXPECT_FALSE(replace(path, "A.NEW", "new content"));
  EXPECT_EQ(readBytes(path), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(exists(dir.file("A.NEW")));

  // With no old file, the commit's stat fails and the copying of mode and owner is skipped.
  EXPECT_FALSE(replace(dir.file("NEW.DAT"), "NEW.TMP", "fresh"));
  EXPECT_EQ(readBytes(dir.file("NEW.DAT")), "fresh");
}

TEST(FileSystem, ReplacementAsRootKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  ScratchDir dir;
  const std::string path = dir.file("B.DAT");
  writeBytes(path, "old");
  // Owner first, mode second: a chown may clear the set-id bit that the next line sets.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02644), 0);
  EXPECT_FALSE(replace(path, "B.NEW", "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02644u) << "set-id bit given back after the change of owner";
}

TEST(FileSystem, ReplacementThroughLinkKeepsTheLink) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("real"));
  writeBytes(dir.file("real/A.DAT"), "old");
  std::filesystem::create_symlink("real/A.DAT", dir.file("A.DAT"));
  // realpath fails on this link, so the target comes from readlink and is joined to the link's own
  // directory, giving real/B.DAT.
  std::filesystem::create_symlink("real/B.DAT", dir.file("B.DAT"));  // target not there yet
  EXPECT_FALSE(replace(dir.file("A.DAT"), "A.NEW", "new"));
  EXPECT_FALSE(replace(dir.file("B.DAT"), "B.NEW", "made"));
  for (const char* name : {"A.DAT", "B.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name)));
  }
  EXPECT_EQ(readBytes(dir.file("real/A.DAT")), "new");
  EXPECT_EQ(readBytes(dir.file("real/B.DAT")), "made");
  // The temporary file belongs beside the link's target, which keeps the rename within one
  // directory; neither place may keep one.
  EXPECT_FALSE(exists(dir.file("real/A.NEW")));
  EXPECT_FALSE(exists(dir.file("A.NEW")));
}

TEST(FileSystem, LeftOverTempIsReplacedAndPlantedLinkNotFollowed) {
  ScratchDir dir;
  writeBytes(dir.file("victim"), "must stay");
  writeBytes(dir.file("A.DAT"), "old");
  // The unlink before the exclusive create removes this link, not the file behind it. Opening the
  // name without those steps would write "new" into the victim.
  std::filesystem::create_symlink(dir.file("victim"), dir.file("A.NEW"));
  EXPECT_FALSE(replace(dir.file("A.DAT"), "A.NEW", "new"));
  EXPECT_EQ(readBytes(dir.file("A.DAT")), "new");
  EXPECT_EQ(readBytes(dir.file("victim")), "must stay");
  EXPECT_FALSE(exists(dir.file("A.NEW")));
}

TEST(FileSystem, FailuresLeaveTheOldFileAndNoTemp) {
  struct Case {
    const char* name;
    void (*prepare)(const ScratchDir&);
    const char* finalName;
    bool tempIsOurs;  // the temporary name was free, so nothing may stay under it
  };
  const std::vector<Case> cases = {
      {"temporary file not creatable (a non-empty directory holds its name)",
       [](const ScratchDir& d) {
         // unlink does not remove a directory, so the exclusive create finds the name taken and
         // fails; the directory rightly remains afterwards.
         std::filesystem::create_directory(d.file("A.NEW"));
         writeBytes(d.file("A.NEW/keep"), "");
       },
       "A.DAT", false},
      {"rename refused (the final name is a non-empty directory)",
       [](const ScratchDir& d) {
         // Here writing succeeds and the failure comes at the last step, as a file cannot be
         // renamed over a directory. The temporary file must then be removed by the commit.
         std::filesystem::create_directory(d.file("D.DAT"));
         writeBytes(d.file("D.DAT/keep"), "");
       },
       "D.DAT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeBytes(dir.file("A.DAT"), "old");
    c.prepare(dir);
    auto error = replace(dir.file(c.finalName), "A.NEW", "new");
    ASSERT_TRUE(error.has_value());
    // The error names the file to be replaced, even when the temporary name caused the failure.
    EXPECT_EQ(error->path, dir.file(c.finalName));
    EXPECT_FALSE(error->reason.empty());
    EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
    if (c.tempIsOurs) {
      EXPECT_FALSE(exists(dir.file("A.NEW")));
    }
  }
}

TEST(FileSystem, WriteFailureRemovesTemp) {
  ScratchDir dir;
  writeBytes(dir.file("A.DAT"), "old");
  ReplacementFile file;
  ASSERT_FALSE(beginReplacement(dir.file("A.DAT"), "A.NEW", file));
  std::optional<FsError> error;
  {
    // The block ends the limit's lifetime before the checks. If a first write takes 4 of the 20
    // bytes, writeAll loops for the other 16 and returns that write's error.
    FileSizeLimit limit(4);
    error = writeAll(file, "more than four bytes");
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->path, dir.file("A.DAT"));
  EXPECT_FALSE(exists(dir.file("A.NEW")));
  // The failed write left the descriptor at -1, so the commit is refused before it reaches the
  // rename.
  EXPECT_TRUE(commitReplacement(file, true).has_value());
  EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
}

TEST(FileSystem, UncommittedReplacementIsRemoved) {
  ScratchDir dir;
  writeBytes(dir.file("A.DAT"), "old");
  {
    ReplacementFile file;
    ASSERT_FALSE(beginReplacement(dir.file("A.DAT"), "A.NEW", file));
    ASSERT_FALSE(writeAll(file, "half"));
    // Shows that the file existed until the scope ended, so its absence below is the destructor's
    // work.
    EXPECT_TRUE(exists(dir.file("A.NEW")));
  }
  EXPECT_FALSE(exists(dir.file("A.NEW")));
  EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
}

}  // namespace
}  // namespace pw
