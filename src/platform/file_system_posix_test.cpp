// Tests of the file-system layer on a scratch directory: lookups, case-insensitive
// finding, and file replacement that never loses the old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/test_support.h"

namespace pw {
namespace {

// Nothing there and a directory of the name are no failure; a link goes, not what it
// leads to.
TEST(FileSystem, RemovingALeftOverFileLeavesDirectoriesAndLinkTargets) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("SUB.pwtmp"));
  writeBytes(dir.file("target"), "kept");
  std::filesystem::create_symlink("target", dir.file("LINK.pwtmp"));
  const Directory held = dir.open();
  EXPECT_TRUE(removeFileIfPresent(held, "NONE.pwtmp").ok());
  EXPECT_TRUE(removeFileIfPresent(held, "SUB.pwtmp").ok());
  EXPECT_TRUE(removeFileIfPresent(held, "LINK.pwtmp").ok());
  EXPECT_EQ(listDirectory(held).value().names, (std::vector<std::string>{"SUB.pwtmp", "target"}));
}

// One separator at most is taken off: "/bbs//" becomes "/bbs/", not "/bbs". The root gets no
// special treatment and becomes the empty string, which joinPath or any other user of the result
// has to reckon with.
TEST(FileSystem, JoinAndTrailingSeparator) {
  EXPECT_EQ(joinPath("/bbs", "DAILYLMT.DAT"), "/bbs/DAILYLMT.DAT");
  EXPECT_EQ(joinPath("bbs", "X"), "bbs/X");
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"/bbs/", "/bbs"}, {"/bbs", "/bbs"}, {"/bbs//", "/bbs/"}, {"", ""}, {"/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removeTrailingSeparator(c.in), c.out) << "input: \"" << c.in << "\"";
  }
}

TEST(FileSystem, FindFileIgnoresAsciiCase) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string found;  // entry name expected in the result
  };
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
    ScratchDir dir;
    for (const std::string& entry : c.entries) writeBytes(dir.file(entry), "");
    const Directory held = dir.open();
    EXPECT_EQ(findName(held, "DAILYLMT.DAT").value(), c.found);
    EXPECT_EQ(findListedName(listDirectory(held).value(), "DAILYLMT.DAT"), c.found)
        << "listed once";
  }
}

TEST(FileSystem, ListedLookupSeesFilesMadeAfterTheListing) {
  ScratchDir dir;
  writeBytes(dir.file("sop10.clr"), "");
  DirectoryListing listing = listDirectory(dir.open()).value();
  EXPECT_EQ(listing.names, std::vector<std::string>{"sop10.clr"});
  writeBytes(dir.file("SOP20.CLR"), "");
  EXPECT_EQ(findListedName(listing, "SOP20.CLR"), "SOP20.CLR");
  EXPECT_EQ(findListedName(listing, "SOP10.CLR"), "sop10.clr");
  addListedName(listing, "SOP20.CLR");
  addListedName(listing, "SOP20.CLR");
  EXPECT_EQ(listing.names, (std::vector<std::string>{"SOP20.CLR", "sop10.clr"}))
      << "kept in byte order, once";
  EXPECT_EQ(findListedName(listing, "sop20.clr"), "SOP20.CLR");
}

// An error carries the path as the caller gave it and a reason that is not empty. The directory
// case matters because POSIX lets a directory be opened read-only, so a successful open alone does
// not show that there is a file to read.
TEST(FileSystem, OpenForReadingFailures) {
  ScratchDir dir;
  auto missing = openForReading(dir.file("missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().path, dir.file("missing"));
  EXPECT_FALSE(missing.error().reason.empty());
  auto directory = openForReading(dir.path);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().path, dir.path);
}

// The kinds of the failures to read an unreadable file and to replace a file in a
// read-only directory. Root is refused neither, so as root they are asked in a child
// that runs as nobody.
std::pair<ErrorKind, ErrorKind> refusedKinds(const ScratchDir& dir) {
  auto ask = [&dir] {
    Result<InputFile> opened = openForReading(dir.file("secret"));
    const Directory readOnly = dir.open("ro");
    Result<ReplacementFile> replaced = beginReplacement(readOnly, "A.DAT", "A.NEW");
    return std::pair{opened ? ErrorKind::kOther : opened.error().kind,
                     replaced ? ErrorKind::kOther : replaced.error().kind};
  };
  if (!runningAsRoot()) return ask();
  constexpr int kNobody = 65534;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    const auto [read, replace] = ask();
    ::_exit(static_cast<int>(read) * 16 + static_cast<int>(replace));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  return {static_cast<ErrorKind>(code / 16), static_cast<ErrorKind>(code % 16)};
}

TEST(FileSystemErrors, RefusedAccessIsItsOwnKind) {
  ScratchDir dir;
  // The scratch directory must let nobody in to be refused only where meant.
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  writeBytes(dir.file("secret"), "x");
  ASSERT_EQ(::chmod(dir.file("secret").c_str(), 0), 0);
  std::filesystem::create_directory(dir.file("ro"));
  writeBytes(dir.file("ro/A.DAT"), "old");
  // Mode 0555 still lets names in the directory be looked up but no entry be made, so what is
  // refused is the temporary file beside A.DAT, not the look at A.DAT itself.
  ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
  const auto [read, replace] = refusedKinds(dir);
  EXPECT_EQ(read, ErrorKind::kAccessRefused);
  EXPECT_EQ(replace, ErrorKind::kAccessRefused);
  EXPECT_EQ(readBytes(dir.file("ro/A.DAT")), "old");
}

// The buffer of 8 bytes is larger than the file, so the first call returns a short count of 5. The
// end is told by a successful result of 0, not by an error, and a reading loop has to stop on
// that.
TEST(FileSystem, ReadSomeReadsToEnd) {
  ScratchDir dir;
  writeBytes(dir.file("f"), "hello");
  Result<InputFile> file = openForReading(dir.file("f"));
  ASSERT_TRUE(file);
  char buffer[8];
  Result<std::size_t> got = readSome(*file, buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  got = readSome(*file, buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 0u);
}

// Replaces `name` in `dir` with `content` through `tempName`; fails with the first
// failure.
Result<void> replace(const Directory& dir, std::string_view name, std::string_view tempName,
                     std::string_view content) {
  const std::string path = pathIn(dir, name);
  Result<ReplacementFile> file = beginReplacement(dir, name, tempName);
  if (!file) return file.error();
  if (Result<void> written = writeToReplacement(*file, content); !written) return written;
  auto committed = commitReplacement(*file, true);
  if (!committed) return committed.error();
  if (!committed->replaced) return Error{path, "not replaced"};
  if (committed->notDurable)
    return Error{committed->notDurable->path, committed->notDurable->reason};
  return {};
}

TEST(FileSystem, ReplacementKeepsModeAndCreatesNewFiles) {
  ScratchDir dir;
  const std::string path = dir.file("A.DAT");
  writeBytes(path, "old");
  ::chmod(path.c_str(), 0640);
  const Directory held = dir.open();
  EXPECT_TRUE(replace(held, "A.DAT", "A.NEW", "new content"));
  EXPECT_EQ(readBytes(path), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(exists(dir.file("A.NEW")));

  EXPECT_TRUE(replace(held, "NEW.DAT", "NEW.TMP", "fresh"));
  EXPECT_EQ(readBytes(dir.file("NEW.DAT")), "fresh");
}

TEST(FileSystem, ReplacementAsRootKeepsTheOwner) {
  if (!runningAsRoot()) GTEST_SKIP() << "only root can give a file to another owner";
  ScratchDir dir;
  const std::string path = dir.file("B.DAT");
  writeBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02644), 0);
  EXPECT_TRUE(replace(dir.open(), "B.DAT", "B.NEW", "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02644u) << "set-id bit given back after the change of owner";
}

// A link under the name gives way to a regular file and nothing where it led is
// written: neither an existing file nor a missing one.
TEST(FileSystem, ReplacedLinkBecomesAFileAndWhereItLedStays) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("elsewhere"));
  writeBytes(dir.file("elsewhere/victim"), "victim");
  std::filesystem::create_symlink("elsewhere/victim", dir.file("A.CLR"));
  std::filesystem::create_symlink("elsewhere/made", dir.file("B.CLR"));
  const Directory held = dir.open();
  for (const char* name : {"A.CLR", "B.CLR"}) {
    SCOPED_TRACE(name);
    Result<ReplacementFile> file = beginReplacement(held, name, std::string(name) + ".tmp");
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeToReplacement(*file, "menu"));
    ASSERT_TRUE(commitReplacement(*file, false));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name)));
    EXPECT_EQ(readBytes(dir.file(name)), "menu");
  }
  EXPECT_EQ(readBytes(dir.file("elsewhere/victim")), "victim");
  EXPECT_FALSE(exists(dir.file("elsewhere/made")));
}

// A FIFO, a link to one and a device are refused at once, not opened to block or read
// for ever; and no replacement is begun over one.
TEST(FileSystem, SpecialFilesAreRefusedAtOnce) {
  ScratchDir dir;
  ASSERT_TRUE(makeFifo(dir.file("fifo")));
  std::filesystem::create_symlink("fifo", dir.file("linkToFifo"));
  std::filesystem::create_symlink("/dev/zero", dir.file("linkToZero"));
  const Directory held = dir.open();
  for (const char* name : {"fifo", "linkToFifo", "linkToZero"}) {
    SCOPED_TRACE(name);
    Result<InputFile> opened = openForReading(dir.file(name));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, ErrorKind::kNotRegular);
    EXPECT_EQ(opened.error().path, dir.file(name));
    // Never tried over the machine's own device: a fault would replace it.
    if (std::string_view(name) == "linkToZero") continue;
  }
  // The name itself is looked at, not followed: a FIFO is never replaced, a link to one
  // gives way to the new file.
  Result<ReplacementFile> replaced = beginReplacement(held, "fifo", "x.tmp");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().kind, ErrorKind::kNotRegular);
  EXPECT_EQ(readFileUpTo("/dev/zero", 4, SpecialFiles::kRead)->bytes, std::string(4, '\0'));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
}

TEST(FileSystem, LeftOverTempIsReplacedAndPlantedLinkNotFollowed) {
  ScratchDir dir;
  writeBytes(dir.file("victim"), "must stay");
  writeBytes(dir.file("A.DAT"), "old");
  std::filesystem::create_symlink(dir.file("victim"), dir.file("A.NEW"));
  EXPECT_TRUE(replace(dir.open(), "A.DAT", "A.NEW", "new"));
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
         std::filesystem::create_directory(d.file("A.NEW"));
         writeBytes(d.file("A.NEW/keep"), "");
       },
       "A.DAT", false},
      {"rename refused (the final name is a non-empty directory)",
       [](const ScratchDir& d) {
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
    Result<void> replaced = replace(dir.open(), c.finalName, "A.NEW", "new");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().path, dir.file(c.finalName));
    EXPECT_FALSE(replaced.error().reason.empty());
    EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
    if (c.tempIsOurs) {
      EXPECT_FALSE(exists(dir.file("A.NEW")));
    }
  }
}

TEST(FileSystem, WriteFailureRemovesTemp) {
  ScratchDir dir;
  writeBytes(dir.file("A.DAT"), "old");
  const Directory held = dir.open();
  Result<ReplacementFile> file = beginReplacement(held, "A.DAT", "A.NEW");
  ASSERT_TRUE(file);
  Result<void> written;
  {
    FileSizeLimit limit(4);
    written = writeToReplacement(*file, "more than four bytes");
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().path, dir.file("A.DAT"));
  EXPECT_FALSE(exists(dir.file("A.NEW")));
  EXPECT_FALSE(commitReplacement(*file, true)) << "a failed replacement cannot be committed";
  EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
}

TEST(FileSystem, UncommittedReplacementIsRemoved) {
  ScratchDir dir;
  writeBytes(dir.file("A.DAT"), "old");
  const Directory held = dir.open();
  {
    Result<ReplacementFile> file = beginReplacement(held, "A.DAT", "A.NEW");
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeToReplacement(*file, "half"));
  }
  EXPECT_FALSE(exists(dir.file("A.NEW")));
  EXPECT_EQ(readBytes(dir.file("A.DAT")), "old");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

TEST(FileSystem, ReplacementFromASourceSkipsAFileChangedMeanwhile) {
  struct Case {
    const char* name;
    void (*change)(const ScratchDir&);  // what another program does while we work
    bool replaced;
    const char* left;  // A.DAT afterwards
  };
  const std::vector<Case> cases = {
      {"unchanged", [](const ScratchDir&) {}, true, "cleaned"},
      {"saved again, longer",
       [](const ScratchDir& d) { writeBytes(d.file("A.DAT"), "newer and longer"); }, false,
       "newer and longer"},
      {"saved as a new file of the same size",
       [](const ScratchDir& d) {
         writeBytes(d.file("B.DAT"), "ne\r\n");
         std::filesystem::rename(d.file("B.DAT"), d.file("A.DAT"));
       },
       false, "ne\r\n"},
      {"removed", [](const ScratchDir& d) { std::filesystem::remove(d.file("A.DAT")); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeBytes(dir.file("A.DAT"), "ol\r\n");
    const Directory held = dir.open();
    Result<InputFile> source = openForReading(held, "A.DAT");
    ASSERT_TRUE(source);
    Result<ReplacementFile> file = beginReplacement(held, "A.DAT", "A.NEW", &*source);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeToReplacement(*file, "cleaned"));
    c.change(dir);
    Result<Committed> committed = commitReplacement(*file, true);
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->replaced, c.replaced);
    EXPECT_EQ(readBytes(dir.file("A.DAT")), c.left);
    EXPECT_FALSE(exists(dir.file("A.NEW")));
  }
}

TEST(FileSystem, DirectoryLockIsTakenOnceAndDroppedWithItsHolder) {
  ScratchDir dir;
  {
    Result<DirectoryLock> first = lockDirectoryAt(dir.path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->busy);
    EXPECT_NE(first->handle, kNoHandle);
    EXPECT_TRUE(exists(dir.file("PNLWRT.LCK")));
    // The same directory under another name: nothing more to take.
    Result<DirectoryLock> again = lockDirectoryAt(dir.path + "/.", &*first);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->busy);
    EXPECT_EQ(again->handle, kNoHandle);
    // Another directory on the same device is locked for real, the first one held.
    const std::string other = dir.file("display");
    std::filesystem::create_directory(other);
    Result<DirectoryLock> second = lockDirectoryAt(other, &*first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->busy);
    EXPECT_NE(second->handle, kNoHandle) << "another directory taken as the one held";
    // Another process finds both busy.
    for (const std::string& locked : {dir.path, other}) {
      SCOPED_TRACE(locked);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Result<DirectoryLock> theirs = lockDirectoryAt(locked);
        _exit(theirs && theirs->busy ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not busy for another process";
    }
  }
  // A holder killed while it holds the lock does not keep it.
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    Result<DirectoryLock> held = lockDirectoryAt(dir.path);
    if (!held || held->busy) _exit(1);
    ::pause();
    _exit(0);
  }
  for (int i = 0; i < 200; ++i) {
    Result<DirectoryLock> probe = lockDirectoryAt(dir.path);
    ASSERT_TRUE(probe);
    if (probe->busy) break;  // the holder has it
    probe = DirectoryLock{};
    ::usleep(10000);
  }
  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  Result<DirectoryLock> after = lockDirectoryAt(dir.path);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->busy);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// A file that does not exist yet is made whole or not at all, with nothing left behind;
// a file of its name made meanwhile is replaced.
TEST(FileSystem, NewFilesAppearWholeOrNotAtAll) {
  ScratchDir dir;
  const Directory held = dir.open();
  {
    Result<ReplacementFile> file = beginReplacement(held, "N.DAT", "N.NEW");
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeToReplacement(*file, "half"));
    EXPECT_FALSE(exists(dir.file("N.DAT"))) << "visible before it is whole";
  }
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator())
      << "an unfinished new file left something behind";

  Result<ReplacementFile> file = beginReplacement(held, "N.DAT", "N.NEW");
  ASSERT_TRUE(file);
  ASSERT_TRUE(writeToReplacement(*file, "ours"));
  writeBytes(dir.file("N.DAT"), "made meanwhile");
  Result<Committed> committed = commitReplacement(*file, true);
  ASSERT_TRUE(committed);
  EXPECT_TRUE(committed->replaced);
  EXPECT_EQ(readBytes(dir.file("N.DAT")), "ours");
  EXPECT_FALSE(exists(dir.file("N.NEW")));
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

namespace fs = std::filesystem;

// Replaces `name` in `dir` with `bytes` through every step of a commit, apart.
std::optional<Error> replaceIn(const Directory& dir, std::string_view name,
                               std::string_view bytes) {
  // The temporary name is derived from the final one, so SOP10.CLR is written as SOP10.CLR.NEW.
  // That keeps the temporary files of different names apart.
  Result<ReplacementFile> file = beginReplacement(dir, name, std::string(name) + ".NEW");
  if (!file) return file.error();
  if (Result<void> written = writeToReplacement(*file, bytes); !written) return written.error();
  // The content is synced before the file gets its final name. The other way round, a crash could
  // leave the name on a file whose bytes never reached the disk.
  if (Result<void> synced = syncReplacement(*file); !synced) return synced.error();
  Result<Committed> named = nameReplacement(*file);
  if (!named) return named.error();
  // The new name is an entry in the directory, so the directory has to be synced too, after the
  // naming, before the replacement can be relied on to outlast a crash.
  if (Result<void> synced = syncDirectory(dir); !synced) return synced.error();
  return std::nullopt;
}

// The directory opened is the one written, read, listed and locked to the end, though
// its path now leads to another directory.
TEST(FileSystemDirectory, WorksInTheDirectoryItOpenedAfterThePathIsSwapped) {
  ScratchDir scratch;
  fs::create_directory(scratch.file("display"));
  fs::create_directory(scratch.file("elsewhere"));
  writeBytes(scratch.file("display/SOP10.CLR"), "old");
  writeBytes(scratch.file("elsewhere/SOP10.CLR"), "not ours");
  writeBytes(scratch.file("elsewhere/x.pwtmp"), "not ours");
  Result<Directory> dir = openDirectory(scratch.file("display"));
  ASSERT_TRUE(dir) << dir.error().reason;
  fs::rename(scratch.file("display"), scratch.file("moved"));
  fs::create_directory_symlink("elsewhere", scratch.file("display"));

  EXPECT_FALSE(replaceIn(*dir, "SOP10.CLR", "new"));
  EXPECT_FALSE(replaceIn(*dir, "SOP10.BBS", "made"));
  writeBytes(scratch.file("moved/x.pwtmp"), "left over");
  ASSERT_TRUE(removeFileIfPresent(*dir, "x.pwtmp"));
  Result<DirectoryLock> lock = tryLockDirectory(*dir);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->path, scratch.file("display/PNLWRT.LCK")) << "named as the sysop knows it";

  EXPECT_EQ(readBytes(scratch.file("moved/SOP10.CLR")), "new");
  EXPECT_EQ(readBytes(scratch.file("moved/SOP10.BBS")), "made");
  EXPECT_FALSE(exists(scratch.file("moved/x.pwtmp")));
  EXPECT_TRUE(exists(scratch.file("moved/PNLWRT.LCK")));
  EXPECT_EQ(readBytes(scratch.file("elsewhere/SOP10.CLR")), "not ours");
  EXPECT_EQ(readBytes(scratch.file("elsewhere/x.pwtmp")), "not ours");
  EXPECT_FALSE(exists(scratch.file("elsewhere/SOP10.BBS")));
  EXPECT_FALSE(exists(scratch.file("elsewhere/PNLWRT.LCK")));

  const DirectoryListing listing = listDirectory(*dir).value();
  EXPECT_EQ(listing.names, (std::vector<std::string>{"PNLWRT.LCK", "SOP10.BBS", "SOP10.CLR"}));
  Result<FileBytes> read = readFileUpTo(*dir, "SOP10.CLR", 100);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, "new");
  EXPECT_EQ(findName(*dir, "sop10.clr").value(), "SOP10.CLR");
  Result<FileFacts> facts = fileFacts(*dir, "SOP10.BBS");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 4U);
}

// A plain file at the end of the path is kNotDirectory, but a plain file in the middle of it, as
// in "file/bbs", is kNotFound, since nothing can exist below it. The stored path stays as given,
// even when it is a link.
TEST(FileSystemDirectory, OpeningTellsWhatIsThere) {
  ScratchDir scratch;
  fs::create_directory(scratch.file("bbs"));
  writeBytes(scratch.file("file"), "x");
  fs::create_directory_symlink("bbs", scratch.file("link"));
  struct Case {
    std::string path;
    bool opens;
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      {scratch.file("bbs"), true, ErrorKind::kOther},
      {scratch.file("link"), true, ErrorKind::kOther},  // links in the path are followed
      {scratch.file("missing"), false, ErrorKind::kNotFound},
      {scratch.file("file"), false, ErrorKind::kNotDirectory},
      {scratch.file("file/bbs"), false, ErrorKind::kNotFound},
      {"", false, ErrorKind::kNotFound},
  };
  for (const Case& c : cases) {
    Result<Directory> dir = openDirectory(c.path);
    EXPECT_EQ(dir.ok(), c.opens) << c.path;
    if (dir) {
      EXPECT_EQ(dir->path, c.path);
      continue;
    }
    EXPECT_EQ(dir.error().kind, c.kind) << c.path;
    EXPECT_EQ(dir.error().path, c.path);
  }
}

// A name that cannot be looked at is refused with the system's own reason, never taken
// for a special file.
TEST(FileSystemDirectory, ANameThatCannotBeLookedAtIsToldWithItsReason) {
  ScratchDir scratch;
  writeBytes(scratch.file("plain"), "x");
  Result<Directory> dir = openDirectory(scratch.path);
  ASSERT_TRUE(dir);
  struct Case {
    std::string name;
    std::string reason;
    ErrorKind kind;
  };
  // A name of 300 bytes is over the usual limit of 255. In the second case reason and kind differ
  // on purpose: the text is the system's own, while the kind sorts a name below a plain file under
  // kNotFound.
  const std::vector<Case> cases = {
      {std::string(300, 'n'), "File name too long", ErrorKind::kOther},
      {"plain/SOP10.CLR", "Not a directory", ErrorKind::kNotFound},
  };
  for (const Case& c : cases) {
    Result<ReplacementFile> file = beginReplacement(*dir, c.name, "T.NEW");
    ASSERT_FALSE(file) << c.name;
    EXPECT_EQ(file.error().reason, c.reason);
    EXPECT_EQ(file.error().kind, c.kind);
  }
  if (!runningAsRoot()) {
    fs::create_directory(scratch.file("shut"));
    writeBytes(scratch.file("shut/A"), "x");
    Result<Directory> shut = openDirectory(scratch.file("shut"));
    ASSERT_TRUE(shut);
    // Read permission without search permission lets the directory be listed but none of its names
    // be looked up. It is set after the opening, so the refusal can only come from
    // beginReplacement.
    fs::permissions(scratch.file("shut"), fs::perms::owner_read);
    Result<ReplacementFile> file = beginReplacement(*shut, "A", "A.NEW");
    // The permissions are given back before the first check, because a failing ASSERT leaves the
    // test at once and the directory must still be removable then.
    fs::permissions(scratch.file("shut"), fs::perms::owner_all);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().reason, "Permission denied");
    EXPECT_EQ(file.error().kind, ErrorKind::kAccessRefused);
  }
}

// A lock file that is a link is made again as a file of the directory's own; what the
// link led to is not touched. A directory or a FIFO under the name is left alone.
TEST(FileSystemDirectory, ALockFileLinkIsMadeAgainAsAFile) {
  ScratchDir scratch;
  fs::create_directory(scratch.file("bbs"));
  writeBytes(scratch.file("outside"), "someone's file");
  fs::create_symlink(scratch.file("outside"), scratch.file("bbs/PNLWRT.LCK"));
  Result<Directory> dir = openDirectory(scratch.file("bbs"));
  ASSERT_TRUE(dir);
  {
    // The scope drops the lock before the name is removed and used again below. Following the link
    // would have put the lock on a file outside the directory.
    Result<DirectoryLock> lock = tryLockDirectory(*dir);
    ASSERT_TRUE(lock) << lock.error().reason;
    EXPECT_NE(lock->handle, kNoHandle);
    EXPECT_FALSE(fs::is_symlink(scratch.file("bbs/PNLWRT.LCK")));
    EXPECT_TRUE(fs::is_regular_file(scratch.file("bbs/PNLWRT.LCK")));
    EXPECT_EQ(readBytes(scratch.file("outside")), "someone's file");
  }
  // A link that leads nowhere, as well.
  fs::remove(scratch.file("bbs/PNLWRT.LCK"));
  // Creating a file through a dangling link makes its target, so "nowhere" would appear if the
  // link were followed.
  fs::create_symlink(scratch.file("nowhere"), scratch.file("bbs/PNLWRT.LCK"));
  {
    Result<DirectoryLock> lock = tryLockDirectory(*dir);
    ASSERT_TRUE(lock) << lock.error().reason;
    EXPECT_FALSE(exists(scratch.file("nowhere")));
  }
  fs::remove(scratch.file("bbs/PNLWRT.LCK"));
  fs::create_directory(scratch.file("bbs/PNLWRT.LCK"));
  Result<DirectoryLock> onDirectory = tryLockDirectory(*dir);
  ASSERT_FALSE(onDirectory);
  EXPECT_EQ(onDirectory.error().kind, ErrorKind::kIsDirectory);
  fs::remove(scratch.file("bbs/PNLWRT.LCK"));
  ASSERT_EQ(::mkfifo(scratch.file("bbs/PNLWRT.LCK").c_str(), 0644), 0);
  Result<DirectoryLock> onFifo = tryLockDirectory(*dir);
  ASSERT_FALSE(onFifo);
  EXPECT_EQ(onFifo.error().kind, ErrorKind::kNotRegular);
  // The FIFO must still be there after the refusal: links are cleared out of the way, but other
  // things under the name are not.
  EXPECT_EQ(fs::status(scratch.file("bbs/PNLWRT.LCK")).type(), fs::file_type::fifo);
}

// A link's facts say where it leads, a relative target from the directory's path.
TEST(FileSystemDirectory, FactsOfALinkSayWhereItLeads) {
  ScratchDir scratch;
  fs::create_directory(scratch.file("bbs"));
  writeBytes(scratch.file("shared.dat"), "12345");
  fs::create_symlink(scratch.file("shared.dat"), scratch.file("bbs/ABS"));
  // The link text is joined to the directory's path as it stands, so the expected target keeps
  // "bbs/.." and is not shortened.
  fs::create_symlink("../shared.dat", scratch.file("bbs/REL"));
  Result<Directory> dir = openDirectory(scratch.file("bbs"));
  ASSERT_TRUE(dir);
  for (const auto& [name, target] : std::vector<std::pair<std::string, std::string>>{
           {"ABS", scratch.file("shared.dat")}, {"REL", scratch.file("bbs/../shared.dat")}}) {
    Result<FileFacts> facts = fileFacts(*dir, name);
    ASSERT_TRUE(facts) << name;
    EXPECT_TRUE(facts->link);
    EXPECT_EQ(facts->linkTarget, target);
    // The size is that of the file the link leads to, the 5 bytes of "12345", not the length of
    // the link text.
    EXPECT_EQ(facts->size, 5U);
  }
  writeBytes(scratch.file("bbs/PLAIN"), "x");
  Result<FileFacts> plain = fileFacts(*dir, "PLAIN");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->link);
  EXPECT_EQ(plain->linkTarget, "");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

namespace fs = std::filesystem;

// Replaces `name` in `dir` through a look that saw `seen`, after `change` ran; whether
// the new file took the name.
bool replacedAfter(const Directory& dir, std::string_view name,
                   const std::optional<FileStamp>& seen, const std::function<void()>& change) {
  Result<ReplacementFile> file = beginReplacementOf(dir, name, std::string(name) + ".tmp", seen);
  EXPECT_TRUE(file) << file.error().reason;
  if (!file) return false;
  EXPECT_TRUE(writeToReplacement(*file, "made by the run"));
  change();
  Result<Committed> committed = commitReplacement(*file, false);
  EXPECT_TRUE(committed) << committed.error().reason;
  return committed && committed->replaced;
}

// The last look before a name: what another program put or changed under it since the
// look stays, in place of the run's copy; nothing of the run's is left beside it.
TEST(FileSystemLastLook, AFilePutOrChangedSinceTheLookIsKept) {
  struct Case {
    const char* name;
    bool before;                              // a file stood there at the look
    void (*change)(const std::string& path);  // what another program does meanwhile
    bool replaced;
    const char* left;  // the file afterwards
  };
  const std::vector<Case> cases = {
      {"unchanged", true, [](const std::string&) {}, true, "made by the run"},
      {"nothing there, nothing put", false, [](const std::string&) {}, true, "made by the run"},
      {"saved in place", true, [](const std::string& p) { writeBytes(p, "hand-made, longer"); },
       false, "hand-made, longer"},
      {"made read-only (its mode alone changes)", true,
       [](const std::string& p) { ::chmod(p.c_str(), 0444); }, false, "old"},
      {"saved as a new file of the same size", true,
       [](const std::string& p) {
         writeBytes(p + ".x", "new");
         fs::rename(p + ".x", p);
       },
       false, "new"},
      {"put where nothing was", false, [](const std::string& p) { writeBytes(p, "hand-made"); },
       false, "hand-made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.before) writeBytes(dir.file("MAIN2.CLR"), "old");
    const Directory held = dir.open();
    Result<std::optional<FileStamp>> seen = lookAt(held, "MAIN2.CLR");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->has_value(), c.before);
    EXPECT_EQ(replacedAfter(held, "MAIN2.CLR", *seen, [&] { c.change(dir.file("MAIN2.CLR")); }),
              c.replaced);
    EXPECT_EQ(readBytes(dir.file("MAIN2.CLR")), c.left);
    EXPECT_EQ(listDirectory(held).value().names, std::vector<std::string>{"MAIN2.CLR"})
        << "left beside it";
  }
}

// A read lease: refused while another has the file open for writing; broken the moment
// a program begins to open it for writing (which then waits), and that reading file's
// replacement keeps the file as it is.
TEST(FileSystemLease, AWriterOpeningTheFileKeepsItsSave) {
  ScratchDir dir;
  writeBytes(dir.file("DAILYLMT.DAT"), "10\r\r\n");
  const Directory held = dir.open();
  {
    const int writer = ::open(dir.file("DAILYLMT.DAT").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    Result<InputFile> busy = openForReading(held, "DAILYLMT.DAT");
    ASSERT_TRUE(busy);
    EXPECT_EQ(takeReadLease(*busy), ReadLease::kWritersOpen);
    EXPECT_FALSE(busy->leased);
    ::close(writer);
  }
  Result<InputFile> source = openForReading(held, "DAILYLMT.DAT");
  ASSERT_TRUE(source);
  ASSERT_EQ(takeReadLease(*source), ReadLease::kHeld);
  EXPECT_FALSE(leaseBroken(*source));
  Result<ReplacementFile> file = beginReplacement(held, "DAILYLMT.DAT", "DAILYLMT.NEW", &*source);
  ASSERT_TRUE(file);
  ASSERT_TRUE(writeToReplacement(*file, "10\r\n"));
  // Not blocking, the open fails at once, but the break it begins stays pending.
  const int opener = ::open(dir.file("DAILYLMT.DAT").c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_LT(opener, 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_TRUE(leaseBroken(*source));
  Result<Committed> committed = commitReplacement(*file, false);
  ASSERT_TRUE(committed);
  EXPECT_FALSE(committed->replaced);
  EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), "10\r\r\n");
  EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
}

}  // namespace
}  // namespace pw
