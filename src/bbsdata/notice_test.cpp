// Which notices change a status, and the lines of those no screen test reaches.
#include "bbsdata/notice.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// The status each kind leads to is what nightly events act on: a misfiled kind turns
// every night's run into a warning, or hides one.
TEST(NoticeTest, EachKindCountsAsItShould) {
  // Each kind falls in one group, and the loop below asks all three predicates about it. A kind
  // that answers true to two of them therefore fails just as one in the wrong group does. kQuiet
  // means that all three must answer false.
  enum Weight { kWarning, kWouldWrite, kCallerNote, kQuiet };
  // The loop walks this table and not the enum, so a new kind needs a row of its own here before
  // its weight is checked.
  const std::pair<NoticeKind, Weight> kinds[] = {
      {NoticeKind::kNoLevels, kWarning},
      {NoticeKind::kLevelListedAgain, kWarning},
      {NoticeKind::kLevelLinesIgnored, kWarning},
      {NoticeKind::kLfLineEnds, kWarning},
      {NoticeKind::kNameUnmapped, kWarning},
      {NoticeKind::kNameControls, kWarning},
      {NoticeKind::kNotCleaned, kWarning},
      {NoticeKind::kChangedMeanwhile, kWarning},
      {NoticeKind::kDroppedAfterMark, kWarning},
      {NoticeKind::kCleanedNotDurable, kWarning},
      {NoticeKind::kCleanedAttributesNotKept, kWarning},
      {NoticeKind::kBbsFileIsLink, kQuiet},
      {NoticeKind::kBbsFileIsReadOnly, kQuiet},
      {NoticeKind::kLockNotMade, kWarning},
      {NoticeKind::kCommandsIgnored, kWarning},
      {NoticeKind::kDoorsIgnored, kWarning},
      {NoticeKind::kMissing, kWouldWrite},
      {NoticeKind::kMenuFileChanged, kWouldWrite},
      {NoticeKind::kArtChanged, kWouldWrite},
      {NoticeKind::kOutOfDate, kWouldWrite},
      {NoticeKind::kUnreadable, kWouldWrite},
      {NoticeKind::kReadOnlyKept, kQuiet},
      {NoticeKind::kMadeByNoLevel, kQuiet},
      {NoticeKind::kLevelNamesNoFile, kWarning},
      {NoticeKind::kDosCannotOpen, kWarning},
      {NoticeKind::kCaseClash, kWarning},
      {NoticeKind::kTallMenu, kCallerNote},
      {NoticeKind::kKeyClash, kCallerNote},
      {NoticeKind::kArtTooLarge, kWarning},
      {NoticeKind::kArtUnreadable, kWarning},
      {NoticeKind::kArtUtf8, kWarning},
      {NoticeKind::kArtRowTooWide, kWarning},
      {NoticeKind::kArtRowReaches80, kWarning},
      {NoticeKind::kArtClearInFooter, kWarning},
      {NoticeKind::kArtClearAfterDrawing, kWarning},
      {NoticeKind::kArtIceColours, kQuiet},
      {NoticeKind::kNotWritten, kQuiet},  // its own status: files not written
      {NoticeKind::kAttributesNotKept, kWarning},
      {NoticeKind::kNotDurable, kWarning},
  };
  for (const auto& [kind, weight] : kinds) {
    // NoticeKind is a scoped enum, so the trace shows its number: count from 0 down the enum to
    // find the kind, kLfLineEnds being 3.
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(isWarning(kind), weight == kWarning);
    EXPECT_EQ(isOutOfDate(kind), weight == kWouldWrite);
    EXPECT_EQ(isCallerNote(kind), weight == kCallerNote);
  }
  // Only two of the three count: kMissing is a file a run would write, which has a status of its
  // own.
  EXPECT_EQ(warningCount({makeNotice(NoticeKind::kNoLevels), makeNotice(NoticeKind::kMissing),
                          makeNotice(NoticeKind::kLockNotMade)}),
            2);
}

TEST(NoticeTest, LinesOfRareNotices) {
  // makeNotice takes no area, so a notice that needs the area's menu file gets sourceFile
  // afterwards. It is a view, and the literal it points at outlives the notice.
  Notice doors = makeNotice(NoticeKind::kDoorsIgnored, "SFDOOR.MNU", {}, {}, 3);
  doors.sourceFile = "SFDOOR.MNU";
  Notice commands = makeNotice(NoticeKind::kCommandsIgnored, "SFMAIN.MNU", {}, {}, 1);
  commands.sourceFile = "SFMAIN.MNU";
  // The last two rows cut a long name in different ways. The lock's path loses its front and keeps
  // the file name, 40 characters with the dots; the display file's name loses its end, 30
  // characters with the dots.
  const std::pair<Notice, std::string> cases[] = {
      {doors, "Only the first 24 doors of SFDOOR.MNU are used; 3 more records were ignored."},
      {commands,
       "Only the first 599 commands of SFMAIN.MNU are used; 1 more records were ignored."},
      {makeNotice(NoticeKind::kBbsFileIsLink, "SFDOOR.MNU"),
       "SFDOOR.MNU is a link; it was read as cleaned and left as it is."},
      {makeNotice(NoticeKind::kDroppedAfterMark, "DAILYLMT.DAT", {}, {}, 1),
       "DAILYLMT.DAT went on for 1 byte after its end-of-file mark (Ctrl-Z); the cleaning "
       "dropped them."},
      {makeNotice(NoticeKind::kLockNotMade,
                  "/srv/a/very/long/path/to/the/display/directory/PNLWRT.LCK", {},
                  "Read-only file system"),
       "Could not make ...h/to/the/display/directory/PNLWRT.LCK to keep other copies out: "
       "Read-only file system"},
      {makeNotice(NoticeKind::kNotWritten, "A-DISPLAY-FILE-NAME-LONGER-THAN-30.CLR", {},
                  "No space left on device"),
       "Could not write A-DISPLAY-FILE-NAME-LONGER-...: No space left on device"},
  };
  // The whole line is compared, so a change of wording in noticeText needs the same change here.
  for (const auto& [notice, line] : cases) EXPECT_EQ(noticeText(notice), line);
}

}  // namespace
}  // namespace pw
